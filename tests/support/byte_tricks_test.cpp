// The byte tricks against plain loops, one byte at a time. Every text lies in
// a heap block of exactly its own size, so that under AddressSanitizer a
// look at one byte past the end fails the test, and each answer is asked
// for at every length from 0 to 40 with the byte looked for (or the
// difference) at every place and nowhere.
#include "orvane/support/internal/byte_tricks.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace orvane {
namespace {

// A block of `size` bytes, each `fill`, with nothing readable after it.
class ExactBlock {
public:
    ExactBlock(std::size_t size, char fill) : bytes(new char[size == 0 ? 1 : size]), length(size) {
        for (std::size_t i = 0; i < size; ++i) bytes[i] = fill;
        // A block of no bytes is made of one, and its end is its start.
    }
    char* begin() { return bytes.get(); }
    char* end() { return bytes.get() + length; }
    char& operator[](std::size_t at) { return bytes[at]; }

private:
    std::unique_ptr<char[]> bytes;
    std::size_t length;
};

const char* plainFind(const char* start, const char* end, char c) {
    while (start != end && *start != c) ++start;
    return start;
}

const char* plainSkip(const char* start, const char* end, char c) {
    while (start != end && *start == c) ++start;
    return start;
}

const char* plainSkipDigits(const char* start, const char* end) {
    while (start != end && *start >= '0' && *start <= '9') ++start;
    return start;
}

constexpr std::size_t kLongest = 40;

// The byte to find at every place of every length, and a second one after
// it, which must not be the one found; then none at all.
TEST(ByteTricksTest, FindsTheFirstByteAsAPlainLoopDoes) {
    for (std::size_t length = 0; length <= kLongest; ++length) {
        for (std::size_t at = 0; at <= length; ++at) {
            ExactBlock text(length, 'a');
            if (at < length) text[at] = '"';
            if (at + 3 < length) text[at + 3] = '"';
            EXPECT_EQ(bytes::findByte(text.begin(), text.end(), '"'),
                      plainFind(text.begin(), text.end(), '"'))
                << "length " << length << ", quote at " << at;
        }
    }
}

TEST(ByteTricksTest, SkipsARunOfOneByteAsAPlainLoopDoes) {
    for (std::size_t length = 0; length <= kLongest; ++length) {
        for (std::size_t at = 0; at <= length; ++at) {
            ExactBlock text(length, ' ');
            if (at < length) text[at] = '\t';
            EXPECT_EQ(bytes::skipByteRun(text.begin(), text.end(), ' '),
                      plainSkip(text.begin(), text.end(), ' '))
                << "length " << length << ", other byte at " << at;
        }
    }
}

// Every byte value just below, inside and just above the digits, at every
// place: the digit mask's carries and borrows must never mark a digit
// before the first byte that is none.
TEST(ByteTricksTest, SkipsDigitsAsAPlainLoopDoes) {
    for (std::size_t length = 0; length <= kLongest; ++length) {
        for (std::size_t at = 0; at <= length; ++at) {
            for (int value = 0; value < 256; ++value) {
                if (at == length && value > 0) break;
                ExactBlock text(length, '7');
                if (at < length) text[at] = static_cast<char>(value);
                if (at + 1 < length) text[at + 1] = '0';
                ASSERT_EQ(bytes::skipDigits(text.begin(), text.end()),
                          plainSkipDigits(text.begin(), text.end()))
                    << "length " << length << ", byte " << value << " at " << at;
            }
        }
    }
}

// The sixteen-byte forms, the two ways the header computes them, each on
// exactly sixteen bytes: one answering byte at every place, two of them,
// and none.
using FindIn16 = std::size_t (*)(const char*, char);
using DiffIn16 = std::size_t (*)(const char*, const char*);

struct SixteenWays {
    const char* name;
    FindIn16 firstOf;
    FindIn16 firstOtherThan;
    DiffIn16 firstDifference;
};

std::vector<SixteenWays> sixteenWays() {
    std::vector<SixteenWays> ways = {
        {"words", bytes::words::firstOf16, bytes::words::firstOtherThan16, bytes::words::firstDifference16}};
#if ORVANE_BYTES_SSE2
    ways.push_back({"vectors", bytes::vectors::firstOf16, bytes::vectors::firstOtherThan16,
                    bytes::vectors::firstDifference16});
#endif
    return ways;
}

TEST(ByteTricksTest, SixteenAtOnceFindTheFirstAnsweringByte) {
    for (const SixteenWays& way : sixteenWays()) {
        for (std::size_t first = 0; first <= 16; ++first) {
            for (std::size_t second = first; second <= 16; ++second) {
                ExactBlock text(16, 'x');
                ExactBlock other(16, 'x');
                ExactBlock spaces(16, ' ');
                for (const std::size_t at : {first, second}) {
                    if (at == 16) continue;
                    text[at] = '\\';
                    other[at] = static_cast<char>(0xF8);
                    spaces[at] = '\0';
                }
                EXPECT_EQ(way.firstOf(text.begin(), '\\'), first)
                    << way.name << ' ' << first << ' ' << second;
                EXPECT_EQ(way.firstOtherThan(spaces.begin(), ' '), first) << way.name << ' ' << first;
                EXPECT_EQ(way.firstDifference(text.begin(), other.begin()), first)
                    << way.name << ' ' << first;
                EXPECT_EQ(way.firstDifference(other.begin(), text.begin()), first)
                    << way.name << ' ' << first;
            }
        }
    }
}

// The bytes past a string's size are read only where the string's own
// storage holds them.
TEST(ByteTricksTest, SixteenBytesAreReadableWhereAStringSaysSo) {
    for (std::size_t length = 0; length <= kLongest; ++length) {
        std::string text(length, 'k');
        text.shrink_to_fit();
        if (!bytes::holdsSixteenBytes(text)) continue;
        char copy[16];
        std::memcpy(copy, text.data(), sizeof copy);
        EXPECT_EQ(std::string(copy, length < 16 ? length : 16), text.substr(0, 16));
    }
}

}  // namespace
}  // namespace orvane
