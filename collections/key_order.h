// KeyOrder: the less-than a Map orders its keys by unless told otherwise.
//
// It is the key type's standard less-than. For strings it gives the very
// same answers, plain byte-wise order by unsigned byte value with a prefix
// first, but compares in place: the library's compare calls memcmp for
// every pair, and a map's keys are short and differ early (a JSON key's
// quote is the only byte most of them share), so the call costs more than
// the comparison. Eight bytes at a time while they agree, then byte by
// byte.
#ifndef ORVANE_COLLECTIONS_KEY_ORDER_H
#define ORVANE_COLLECTIONS_KEY_ORDER_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

namespace orvane {

template <typename KeyType>
struct KeyOrder : std::less<KeyType> {};

template <>
struct KeyOrder<std::string> {
    bool operator()(const std::string& a, const std::string& b) const {
        const std::size_t common = a.size() < b.size() ? a.size() : b.size();
        const unsigned char* x = reinterpret_cast<const unsigned char*>(a.data());
        const unsigned char* y = reinterpret_cast<const unsigned char*>(b.data());
        std::size_t i = 0;
        for (; i + 8 <= common; i += 8) {
            std::uint64_t xWord;
            std::uint64_t yWord;
            std::memcpy(&xWord, x + i, 8);
            std::memcpy(&yWord, y + i, 8);
            if (xWord != yWord) break;
        }
        for (; i < common; ++i) {
            if (x[i] != y[i]) return x[i] < y[i];
        }
        return a.size() < b.size();
    }
};

}  // namespace orvane

#endif
