#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "orvane/scanner/token_scanner.h"
#include "testkit/chunked_stream.h"
#include "tests/scanner/one_byte_stream.h"
#include "tests/scanner/scanner_options.h"
#include "tests/testing/expect_error.h"

namespace orvane {
namespace {

using testing::COMMENTS;
using testing::DEMO;
using testing::NUMBERS;
using testing::OPERATORS;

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

// The example of getPosition's description: after each token the position
// counts the character its end was found by.
TEST(GetPositionTest, CountsTheLookAheadOfEachToken) {
    TokenScanner scanner(std::string("x1 <= (10)"));
    scanner.enableWhitespaceSkipping();
    scanner.enableNumberScanning();
    scanner.defineOperator("<=");
    std::vector<std::pair<std::string, int>> read;
    for (std::string token = scanner.readToken(); !token.empty(); token = scanner.readToken())
        read.emplace_back(token, scanner.getPosition());
    const std::vector<std::pair<std::string, int>> expected = {
        {"x1", 3}, {"<=", 6}, {"(", 7}, {"10", 10}, {")", 10}};
    EXPECT_EQ(read, expected);
}

struct PositionCase {
    unsigned options;
    std::string input;
    // Each token with the offset, line and column where it starts; the
    // end of input last, as "".
    std::vector<std::string> expected;
};

std::string startOf(const std::string& token, const TokenPosition& at) {
    return token + "@" + std::to_string(at.offset) + ":" + std::to_string(at.line) + ":" +
           std::to_string(at.column);
}

// Lines from 1, columns from 1 in bytes: a tab and a carriage return are one
// column each, and only a line feed starts a line. Comments and blanks
// passed count, the character read one too far does not, and a string's
// line feeds move the next token's line.
TEST(TokenStartTest, GivesTheOffsetLineAndColumnOfEachToken) {
    // clang-format off
    const PositionCase cases[] = {
        {DEMO, "", {"@0:1:1"}},
        {DEMO, "ab 12", {"ab@0:1:1", "12@3:1:4", "@5:1:6"}},
        {DEMO, "\tx\t\ty", {"x@1:1:2", "y@4:1:5", "@5:1:6"}},
        {DEMO, "a\r\nb\r\n\r\n  c", {"a@0:1:1", "b@3:2:1", "c@10:4:3", "@11:4:4"}},
        {DEMO, "[1,\n 22]", {"[@0:1:1", "1@1:1:2", ",@2:1:3", "22@5:2:2", "]@7:2:4", "@8:2:5"}},
        {DEMO, "\"two\nlines\" x", {"\"two\nlines\"@0:1:1", "x@12:2:8", "@13:2:9"}},
        {DEMO | COMMENTS, "// note\n  a /* b\n c */ d", {"a@10:2:3", "d@23:3:7", "@24:3:8"}},
        {DEMO | COMMENTS, "a / b", {"a@0:1:1", "/@2:1:3", "b@4:1:5", "@5:1:6"}},
        {DEMO | OPERATORS, "<<x <=", {"<@0:1:1", "<@1:1:2", "x@2:1:3", "<=@4:1:5", "@6:1:7"}},
        {NUMBERS, "1 \n2", {"1@0:1:1", " @1:1:2", "\n@2:1:3", "2@3:2:1", "@4:2:2"}},
    };
    // clang-format on
    for (const PositionCase& c : cases) {
        for (const std::size_t chunk : {1u, 3u, 1000u}) {
            testing::ChunkedStream stream(c.input, chunk);
            TokenScanner scanner(stream.get());
            testing::configure(scanner, c.options);
            scanner.enableTokenPositions();
            std::vector<std::string> starts;
            while (true) {
                const std::string token = scanner.readToken();
                starts.push_back(startOf(token, scanner.tokenStart()));
                if (token.empty() || starts.size() > 20) break;
            }
            EXPECT_EQ(starts, c.expected) << c.input << ", chunks of " << chunk;
        }
    }
}

// A token pushed back and read again keeps its start, through readToken and
// the parser's way alike, and one looked at by moreTokensAvailable starts
// where it will be read; a run of reads changes nothing.
TEST(TokenStartTest, APushedBackTokenKeepsItsStart) {
    TokenScanner scanner(std::string("one\n\ttwo three"));
    testing::configure(scanner, DEMO);
    scanner.enableTokenPositions();
    const TokenScanner::TokenRun run(scanner);
    const auto readWithStart = [&scanner] {
        const std::string token = scanner.readToken();
        return startOf(token, scanner.tokenStart());
    };
    EXPECT_EQ(readWithStart(), "one@0:1:1");
    EXPECT_TRUE(scanner.moreTokensAvailable());
    EXPECT_EQ(startOf("", scanner.tokenStart()), "@5:2:2");
    int character;
    const std::string two = scanner.readTokenOrCharacter(character);
    EXPECT_EQ(startOf(two, scanner.tokenStart()), "two@5:2:2");
    const std::string three = scanner.readToken();
    scanner.pushBackToken("two");
    scanner.pushBackToken(three);
    EXPECT_EQ(readWithStart(), "three@9:2:6");
    EXPECT_EQ(readWithStart(), "two@9:2:6");
    EXPECT_EQ(readWithStart(), "@14:2:11");
}

// Counting starts afresh with each input, and is off until asked for.
TEST(TokenStartTest, StartsAgainWithEachInputAndIsOffUntilAskedFor) {
    TokenScanner scanner(std::string("a b"));
    scanner.enableWhitespaceSkipping();
    scanner.readToken();
    scanner.readToken();
    EXPECT_EQ(startOf("", scanner.tokenStart()), "@0:1:1");
    scanner.enableTokenPositions();
    scanner.attachInput(std::string("\n\nc"));
    const std::string c = scanner.readToken();
    EXPECT_EQ(startOf(c, scanner.tokenStart()), "c@2:3:1");
}

// A stream that grows after its end was read: with whitespace skipping on,
// the end held back by the last token is passed like a blank, and the next
// token comes from the stream again; with it off, the end held back is a
// token of its own first.
TEST(TokenRecognitionOfAGrowingStreamTest, ReadsWhatWasAddedAfterTheEnd) {
    for (const bool skipping : {true, false}) {
        for (const bool inRun : {false, true}) {
            std::stringstream stream;
            stream << "12";
            TokenScanner scanner(stream);
            if (skipping) scanner.enableWhitespaceSkipping();
            scanner.enableNumberScanning();
            std::vector<std::string> tokens;
            std::unique_ptr<TokenScanner::TokenRun> run(inRun ? new TokenScanner::TokenRun(scanner)
                                                              : nullptr);
            tokens.push_back(scanner.readToken());
            stream.clear();
            stream << "34";
            for (int i = 0; i < 3; ++i) tokens.push_back(scanner.readToken());
            const std::vector<std::string> expected = skipping ? std::vector<std::string>{"12", "34", "", ""}
                                                               : std::vector<std::string>{"12", "", "34", ""};
            EXPECT_EQ(tokens, expected) << "skipping " << skipping << ", in a run " << inRun;
        }
    }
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
