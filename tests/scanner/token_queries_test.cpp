#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "orvane/scanner/token_scanner.h"
#include "tests/scanner/one_byte_stream.h"
#include "tests/scanner/scanner_options.h"
#include "tests/testing/expect_error.h"

namespace orvane {
namespace {

TEST(MoreTokensAvailableTest, IsFalseOnAnEmptyInputAndLeavesTheEndToRead) {
    TokenScanner scanner(std::string("  "));
    scanner.enableWhitespaceSkipping();
    EXPECT_FALSE(scanner.moreTokensAvailable());
    EXPECT_EQ(scanner.readToken(), "");
    EXPECT_EQ(scanner.readToken(), "");
}

TEST(MoreTokensAvailableTest, LeavesTheNextTokenToBeRead) {
    TokenScanner scanner(std::string("a b"));
    scanner.enableWhitespaceSkipping();
    EXPECT_TRUE(scanner.moreTokensAvailable());
    EXPECT_TRUE(scanner.moreTokensAvailable());
    EXPECT_EQ(scanner.readToken(), "a");
    EXPECT_TRUE(scanner.moreTokensAvailable());
    EXPECT_EQ(scanner.readToken(), "b");
    EXPECT_FALSE(scanner.moreTokensAvailable());
}

TEST(MoreTokensAvailableTest, RaisesWhatReadingRaises) {
    TokenScanner scanner(std::string("\"open"));
    scanner.enableStringScanning();
    EXPECT_ERROR_MESSAGE(scanner.moreTokensAvailable(), "TokenScanner found unterminated string");
    EXPECT_FALSE(scanner.moreTokensAvailable());
}

TEST(GetPositionTest, CountsReadCharactersLessOnePushedBackToken) {
    TokenScanner scanner(std::string("abc def"));
    scanner.enableWhitespaceSkipping();
    EXPECT_EQ(scanner.getPosition(), 0);
    EXPECT_EQ(scanner.readToken(), "abc");
    // The blank that ended the word counts as read.
    EXPECT_EQ(scanner.getPosition(), 4);
    scanner.pushBackToken("abc");
    EXPECT_EQ(scanner.getPosition(), 1);
    EXPECT_EQ(scanner.getPosition(), 1);  // the token stays pushed back
    scanner.pushBackToken("x");
    EXPECT_ERROR_MESSAGE(scanner.getPosition(), "Internal error: getPosition after two saves");
    EXPECT_EQ(scanner.readToken(), "x");
    EXPECT_EQ(scanner.readToken(), "abc");
    EXPECT_EQ(scanner.getPosition(), 4);
}

TEST(GetPositionTest, SubtractsTheTokenThatMoreTokensAvailablePushedBack) {
    TokenScanner scanner(std::string("abc def"));
    scanner.enableWhitespaceSkipping();
    EXPECT_TRUE(scanner.moreTokensAvailable());
    EXPECT_EQ(scanner.getPosition(), 1);
    scanner.pushBackToken("again");
    EXPECT_ERROR_MESSAGE(scanner.getPosition(), "Internal error: getPosition after two saves");
}

TEST(GetPositionTest, UsesACallersStreamPosition) {
    testing::OneByteStream source("ab  cd");
    TokenScanner scanner(source.get());
    scanner.enableWhitespaceSkipping();
    EXPECT_EQ(scanner.getPosition(), 0);
    EXPECT_EQ(scanner.readToken(), "ab");
    EXPECT_EQ(scanner.getPosition(), 3);
}

// Once the stream has failed there is no position, with or without a
// pushed-back token: subtracting its length from -1 would make one up.
TEST(GetPositionTest, IsMinusOneOnceTheStreamHasFailed) {
    TokenScanner scanner(std::string("abc"));
    EXPECT_EQ(scanner.readToken(), "abc");  // the word ends at end of input
    EXPECT_EQ(scanner.getPosition(), -1);
    scanner.pushBackToken("abc");
    EXPECT_EQ(scanner.getPosition(), -1);

    std::ifstream missing("no-such-directory/no-such-file.txt");
    scanner.attachInput(missing);
    EXPECT_EQ(scanner.getPosition(), -1);

    // Skipping the blanks at the end runs into the end of input as well.
    std::istringstream trailingBlanks("abc  \n");
    scanner.attachInput(trailingBlanks);
    scanner.enableWhitespaceSkipping();
    EXPECT_EQ(scanner.readToken(), "abc");
    EXPECT_EQ(scanner.getPosition(), 4);
    EXPECT_EQ(scanner.readToken(), "");
    EXPECT_EQ(scanner.getPosition(), -1);
}

TEST(ExpectTokenTest, ConsumesTheExpectedToken) {
    TokenScanner scanner(std::string("a b"));
    scanner.enableWhitespaceSkipping();
    scanner.expectToken("a");
    EXPECT_EQ(scanner.readToken(), "b");
    scanner.expectToken("");
}

TEST(ExpectTokenTest, ReportsAMismatchAndConsumesTheTokenRead) {
    TokenScanner scanner(std::string("b c"));
    scanner.enableWhitespaceSkipping();
    EXPECT_ERROR_MESSAGE(scanner.expectToken("a"), "Found \"b\" when expecting \"a\"");
    EXPECT_EQ(scanner.readToken(), "c");
    EXPECT_ERROR_MESSAGE(scanner.expectToken("]"), "Found \"\" when expecting \"]\"");
    scanner.pushBackToken("x y");
    EXPECT_ERROR_MESSAGE(scanner.expectToken("\"q\""), "Found \"x y\" when expecting \"\"q\"\"");
}

TEST(ClassifyTokenTest, ReadsTheKindFromTheFirstCharacter) {
    struct Case {
        std::string token;
        TokenKind kind;
    };
    const Case cases[] = {
        {"", TOKEN_END},
        {" x", TOKEN_SPACE},
        {"\t", TOKEN_SPACE},
        {"\r\n", TOKEN_SPACE},
        {"\"", TOKEN_STRING},
        {"\"abc\"", TOKEN_STRING},
        {"\"unclosed", TOKEN_STRING},
        {"'", TOKEN_OPERATOR},
        {"'a'", TOKEN_STRING},
        {"''", TOKEN_STRING},
        {"12abc", TOKEN_NUMBER},
        {"7", TOKEN_NUMBER},
        {"x1", TOKEN_WORD},
        {"Z", TOKEN_WORD},
        {"+", TOKEN_OPERATOR},
        {"<=", TOKEN_OPERATOR},
        {"_x", TOKEN_OPERATOR},
        {"\xA0", TOKEN_OPERATOR},  // not whitespace here
        {"\xE9t\xE9", TOKEN_OPERATOR},
        {std::string(1, '\0'), TOKEN_OPERATOR},
    };
    // The options play no part.
    TokenScanner plain;
    TokenScanner configured;
    testing::configure(configured, testing::DEMO | testing::COMMENTS | testing::OPERATORS);
    for (const Case& c : cases) {
        EXPECT_EQ(plain.classifyToken(c.token), c.kind) << c.token;
        EXPECT_EQ(configured.classifyToken(c.token), c.kind) << c.token;
    }
}

TEST(ClassifyTokenTest, CountsAddedWordCharacters) {
    TokenScanner scanner;
    scanner.addWordChars("_\xE9");
    EXPECT_EQ(scanner.classifyToken("_x"), TOKEN_WORD);
    EXPECT_EQ(scanner.classifyToken("\xE9t\xE9"), TOKEN_WORD);
    EXPECT_EQ(scanner.classifyToken("\xC9"), TOKEN_OPERATOR);
}

TEST(UnquoteTokenTest, DecodesTheEscapesOfAQuotedToken) {
    struct Case {
        std::string token;
        std::string value;
    };
    const std::string nul(1, '\0');
    const Case cases[] = {
        {"\"a\\nb\"", "a\nb"},
        {"\"\\101\"", "A"},
        {"\"\\x41\"", "A"},
        {"\"\\z\"", "z"},
        {"'it\\'s'", "it's"},
        {"\"\\\"\\'\\\\\\a\\b\\f\\n\\r\\t\\v\"", "\"'\\\a\b\f\n\r\t\v"},
        // Unquoted text is decoded whole; a lone quote is such a text.
        {"a\\tb", "a\tb"},
        {"\"", "\""},
        {"'", "'"},
        {"", ""},
        {"\"\"", ""},
        // The last character is left out whatever it is.
        {"\"abc", "ab"},
        {"'abc\"", "abc"},
        // Octal and hexadecimal numbers, in either case, ended by a non-digit.
        {"\"\\0\"", nul},
        {"\"\\1012\"", "\n"},  // 01012 is 522, whose low 8 bits are 10
        {"\"\\1018\"", "A8"},
        {"\"\\x4a\\x4A\"", "JJ"},
        {"\"\\x41g\"", "Ag"},
        {"\"\\x7fz\"", "\x7fz"},
        {"\"\\xFf\"", "\xFF"},
        {"\"\\377\\400\"", std::string("\xFF") + nul},
        // Long digit runs keep the low 8 bits of the true number.
        {"\"\\00000000000000000000000000000101\"", "A"},
        {"\"\\777777777777777777777777777777777777\"", "\xFF"},
        {"\"\\x" + std::string(64, 'f') + "\"", "\xFF"},
        {"\"\\x10000000000000000000000000000041\"", "A"},
        // No digit qualifies: a NUL, and the character after is decoded as usual.
        {"\"\\8\"", nul + "8"},
        {"\"\\9x\"", nul + "9x"},
        {"\"\\x\"", nul},
        {"\"\\xg\"", nul + "g"},
        {"\"\\x\\n\"", nul + "\n"},
        // Digits stop at the end of the range.
        {"'\\12", "\x01"},
        {"'\\x4", nul},
        // A backslash that ends the range takes the character just past it.
        {"\"a\\\"", "a\""},
        {"'a\\n", "a\n"},
        {"a\\", "a" + nul},
        {"\\", nul},
        // Bytes 128-255 and NUL pass unchanged.
        {"\"\xE9\xFF\"", "\xE9\xFF"},
        {"\"a" + nul + "b\"", "a" + nul + "b"},
    };
    const TokenScanner scanner;
    for (const Case& c : cases) EXPECT_EQ(scanner.unquoteToken(c.token), c.value) << c.token;
}

// What scanQuotedToken returns decodes back to the text between the quotes.
TEST(UnquoteTokenTest, UndoesTheQuotingOfAScannedString) {
    TokenScanner scanner(std::string(R"("say \"hi\"\\" 'tab\there')"));
    testing::configure(scanner, testing::DEMO);
    EXPECT_EQ(scanner.unquoteToken(scanner.readToken()), "say \"hi\"\\");
    EXPECT_EQ(scanner.unquoteToken(scanner.readToken()), "tab\there");
}

}  // namespace
}  // namespace orvane
