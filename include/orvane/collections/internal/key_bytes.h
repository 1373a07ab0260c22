// compareKeyBytes: the order of two strings' bytes, as the standard
// less-than of strings sees it, for the map's one comparison per step.
//
// A dictionary's keys are short, and a call of memcmp for a dozen bytes
// costs more than the comparison itself. A common length of 4 to 16 bytes
// is compared here as two pairs of words read big-end first, so that the
// first differing byte decides, as memcmp's does: the first and the last
// word of each key, which overlap where the length is less than two words.
// Only the keys' own bytes are read. How many bytes may be read at a key,
// the byte order and sixteen bytes compared at once are the library's byte
// tricks (orvane/support/internal/byte_tricks.h).
#ifndef ORVANE_COLLECTIONS_KEY_BYTES_H
#define ORVANE_COLLECTIONS_KEY_BYTES_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "orvane/support/internal/byte_tricks.h"

namespace orvane {

namespace key_bytes {

#if defined(__GNUC__) && ORVANE_BYTES_LITTLE_ENDIAN
#define ORVANE_KEY_BYTES_BY_WORDS 1

inline std::uint64_t bigEndFirst(std::uint64_t word) { return __builtin_bswap64(word); }
inline std::uint32_t bigEndFirst(std::uint32_t word) { return __builtin_bswap32(word); }

// -1, 0 or +1 for the `length` bytes at a and at b, 4 <= length <= 16.
template <typename Word>
int compareHeadAndTail(const char* a, const char* b, std::size_t length) {
    Word x;
    Word y;
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    if (x == y) {
        std::memcpy(&x, a + length - sizeof x, sizeof x);
        std::memcpy(&y, b + length - sizeof y, sizeof y);
        if (x == y) return 0;
    }
    return bigEndFirst(x) < bigEndFirst(y) ? -1 : +1;
}
#endif

}  // namespace key_bytes

// -1, 0 or +1 as the bytes of a, taken as unsigned, sort before, equal or
// after those of b, a prefix first: the sign of std::string::compare.
inline int compareKeyBytes(const char* a, std::size_t aLength, const char* b, std::size_t bLength) {
    const std::size_t common = aLength < bLength ? aLength : bLength;
    int c = 0;
#ifdef ORVANE_KEY_BYTES_BY_WORDS
    if (common >= 8 && common <= 16) {
        c = key_bytes::compareHeadAndTail<std::uint64_t>(a, b, common);
    } else if (common >= 4 && common < 8) {
        c = key_bytes::compareHeadAndTail<std::uint32_t>(a, b, common);
    } else if (common < 4) {
        for (std::size_t i = 0; i < common && c == 0; ++i) {
            const unsigned char x = static_cast<unsigned char>(a[i]);
            const unsigned char y = static_cast<unsigned char>(b[i]);
            c = (x > y) - (x < y);
        }
    } else
#endif
    {
        const int bytes = common == 0 ? 0 : std::memcmp(a, b, common);
        c = (bytes > 0) - (bytes < 0);
    }
    if (c != 0) return c;
    return (aLength > bLength) - (aLength < bLength);
}

// compareKeyBytes for two keys of up to 15 bytes each, with 16 bytes to be
// read at a and at b (a short string's own buffer). Keys come with every
// length, and the roads compareKeyBytes takes by the common length
// mispredict; here the 16 bytes of each are compared at once where the
// processor has SSE2 (every x86-64 one does), and the first difference
// within the common length, if any, decides. Bytes past a key are read but
// never decide. Elsewhere it is compareKeyBytes.
inline int compareShortKeyBytes(const char* a, std::size_t aLength, const char* b, std::size_t bLength) {
    if constexpr (bytes::kSixteenAtOnce) {
        const std::size_t common = aLength < bLength ? aLength : bLength;
        const std::size_t at = bytes::firstDifference16(a, b);
        if (at >= common) return (aLength > bLength) - (aLength < bLength);
        return static_cast<unsigned char>(a[at]) < static_cast<unsigned char>(b[at]) ? -1 : +1;
    } else {
        return compareKeyBytes(a, aLength, b, bLength);
    }
}

}  // namespace orvane

#endif
