// The in-place string order must answer exactly as the standard less-than
// does, around the eight-byte steps it takes while the keys agree.
#include "collections/key_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvane {
namespace {

std::vector<std::string> keysAroundTheWordSteps() {
    std::vector<std::string> keys = {"",
                                     "a",
                                     "b",
                                     "B",
                                     "ab",
                                     "\"\"",
                                     "\"k\"",
                                     std::string(1, '\0'),
                                     std::string("a\0b", 3),
                                     "\x7f",
                                     "\x80",
                                     "\xff",
                                     "a\xff",
                                     "a\x01"};
    // Keys that share a prefix of 0 to 17 bytes and then differ, end, or
    // go on, so the first difference falls before, on and after each
    // eight-byte boundary, including in the bytes past a full word.
    const std::string prefix = "0123456789abcdefgh";
    for (std::size_t length = 0; length <= 17; ++length) {
        const std::string shared = prefix.substr(0, length);
        keys.push_back(shared);
        keys.push_back(shared + "\x01");
        keys.push_back(shared + "\xfe");
        keys.push_back(shared + "~tail that runs on");
    }
    keys.push_back(std::string(100, 'x') + "a");
    keys.push_back(std::string(100, 'x') + "b");
    return keys;
}

TEST(KeyOrder, StringsCompareAsTheStandardLessThanDoes) {
    const std::vector<std::string> keys = keysAroundTheWordSteps();
    const KeyOrder<std::string> less;
    for (const std::string& a : keys) {
        for (const std::string& b : keys) {
            EXPECT_EQ(less(a, b), a < b) << '"' << a << "\" vs \"" << b << '"';
        }
    }
}

TEST(KeyOrder, OtherKeyTypesUseTheirOwnLessThan) {
    const KeyOrder<int> less;
    EXPECT_TRUE(less(-1, 0));
    EXPECT_FALSE(less(0, 0));
    EXPECT_FALSE(less(1, 0));
}

}  // namespace
}  // namespace orvane
