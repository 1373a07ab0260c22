/*
 * Pins down which texts stringToInteger() accepts: decimal digits with at most one sign directly
 * before them, and whitespace around the number but not inside it. Other texts, numbers outside
 * int among them, must raise an error that quotes the whole text.
 */
#include "orvane/support/integer_conversion.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/testing/expect_error.h"

namespace orvane {
namespace {

struct Accepted {
    const char* text;
    int value;
};

// The smallest int is written -2147483647 - 1 because 2147483648 does not fit an int before the
// minus applies.
TEST(StringToIntegerTest, AcceptsWholeDecimalIntegers) {
    // Digits alone first: a conversion that checks the stream after skipping
    // trailing whitespace at the very end of the text rejects exactly these.
    const Accepted cases[] = {
        {"0", 0},
        {"7", 7},
        {"007", 7},
        {"123", 123},
        {"+5", 5},
        {"-5", -5},
        {"-0", 0},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"000000000000000000002147483647", 2147483647},
        {" 42", 42},
        {"\t\n\v\f\r 42", 42},
        {"42 ", 42},
        {"  -42\r\n", -42},
    };
    for (const Accepted& c : cases) EXPECT_EQ(stringToInteger(c.text), c.value) << '"' << c.text << '"';
}

TEST(StringToIntegerTest, RejectsEverythingElseQuotingTheTextAsGiven) {
    const char* const cases[] = {
        "",      " ",   "\t",   "+",     "-",   "- 5",        "+-5",         "--5",
        "12abc", "1.5", "1e3",  "0x1A",  "1 2", "2147483648", "-2147483649", "99999999999999999999",
        "abc",   "5-",  "\xb5", "1\xa0",
    };
    for (const char* text : cases) {
        EXPECT_ERROR_MESSAGE(stringToInteger(text),
                             std::string("stringToInteger: Illegal integer format (") + text + ")");
    }
}

TEST(StringToIntegerTest, KeepsWhitespaceAndNulInTheMessage) {
    EXPECT_ERROR_MESSAGE(stringToInteger(" 1.5 "), "stringToInteger: Illegal integer format ( 1.5 )");
    // The length 3 keeps '1', NUL and '2', where a plain literal would end at the NUL and read as
    // a valid "1". The literal is split because \02 would be a single octal escape.
    const std::string withNul(
        "1\0"
        "2",
        3);
    EXPECT_ERROR_MESSAGE(stringToInteger(withNul),
                         "stringToInteger: Illegal integer format (" + withNul + ")");
}

}  // namespace
}  // namespace orvane
