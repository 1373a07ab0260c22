#include "orvane/collections/internal/key_bytes.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace orvane {
namespace {

int sign(int value) { return (value > 0) - (value < 0); }

// Key bytes in which 0x00 and 0xFF stand among others: a comparison that
// stops at a zero byte, or takes a byte as signed, goes wrong on them.
std::string filler(std::size_t length) {
    static const unsigned char pattern[] = {0x00, 0x61, 0xFF, 0x7F, 0x80, 0x00, 0x01, 0xFF, 0x30};
    std::string key;
    for (std::size_t i = 0; i < length; ++i) key += static_cast<char>(pattern[i % sizeof pattern]);
    return key;
}

std::string shown(const std::string& key) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (const char c : key) {
        const auto byte = static_cast<unsigned char>(c);
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text.empty() ? "(empty)" : text;
}

// The comparison reads a key by bytes, by 4-byte and by 8-byte words or
// hands it to memcmp, by the length the two keys have in common. Every
// common length up to 40 crosses each of those roads and its borders; a
// difference at each position in turn, or none, shows a byte that a road
// leaves out or reads from the wrong place (a word read past the common
// part, a tail word that misses the byte between head and tail). Beyond the
// common part one key may go on, with a byte above or below the other's.
TEST(KeyBytesTest, AgreesWithTheSignOfStringCompareAtEveryLengthAndPosition) {
    const std::vector<std::pair<unsigned char, unsigned char>> differences = {
        {0x00, 0xFF}, {0xFF, 0x00}, {0x00, 0x01}, {0x7F, 0x80}, {0xFE, 0xFF}, {0x61, 0x62}};
    const std::vector<std::pair<std::string, std::string>> tails = {
        {"", ""}, {std::string(1, '\0'), ""}, {"", "\xFF"}, {std::string(9, '\xFF'), ""}};
    std::vector<std::string> mismatches;
    const auto check = [&](const std::string& a, const std::string& b) {
        const int expected = sign(a.compare(b));
        const int got = compareKeyBytes(a.data(), a.size(), b.data(), b.size());
        if (got != expected && mismatches.size() < 10) {
            mismatches.push_back(shown(a) + " against " + shown(b) + ": " + std::to_string(got) + ", not " +
                                 std::to_string(expected));
        }
        // Short keys in 16 readable bytes, the bytes past them unlike each
        // other's, which must not decide.
        if (a.size() <= 15 && b.size() <= 15) {
            char bytesA[16];
            char bytesB[16];
            for (std::size_t i = 0; i < 16; ++i) {
                bytesA[i] = i < a.size() ? a[i] : static_cast<char>(0x00);
                bytesB[i] = i < b.size() ? b[i] : static_cast<char>(0xFF);
            }
            const int gotShort = compareShortKeyBytes(bytesA, a.size(), bytesB, b.size());
            if (gotShort != expected && mismatches.size() < 10) {
                mismatches.push_back("short keys " + shown(a) + " against " + shown(b) + ": " +
                                     std::to_string(gotShort) + ", not " + std::to_string(expected));
            }
        }
    };
    for (std::size_t common = 0; common <= 40; ++common) {
        for (const auto& [tailA, tailB] : tails) {
            const std::string same = filler(common);
            check(same + tailA, same + tailB);
            check(same + tailB, same + tailA);
            for (std::size_t at = 0; at < common; ++at) {
                for (const auto& [x, y] : differences) {
                    std::string a = same;
                    std::string b = same;
                    a[at] = static_cast<char>(x);
                    b[at] = static_cast<char>(y);
                    check(a + tailA, b + tailB);
                    check(b + tailB, a + tailA);
                }
            }
        }
    }
    EXPECT_TRUE(mismatches.empty()) << ::testing::PrintToString(mismatches);
}

}  // namespace
}  // namespace orvane
