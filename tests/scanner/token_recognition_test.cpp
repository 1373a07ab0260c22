#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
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
using testing::NONE;
using testing::NUMBERS;
using testing::OPERATORS;
using testing::STRINGS;
using testing::WHITESPACE;
using Tokens = std::vector<std::string>;

struct TokenCase {
    unsigned options;
    std::string input;
    Tokens expected;
};

// clang-format off
const TokenCase kTokenCases[] = {
    // End of input.
    {DEMO, "", {}},
    {DEMO, " \t\n\v\f\r ", {}},
    {NONE, "", {}},

    // Numbers.
    {DEMO, "1.5e+3", {"1.5e+3"}},
    {DEMO, "1E5", {"1E5"}},
    {DEMO, "1.", {"1."}},
    {DEMO, "1.2.3", {"1.2", ".", "3"}},
    {DEMO, "1e", {"1e"}},
    {DEMO, "1e ", {"1e"}},
    {DEMO, "12abc", {"12", "abc"}},
    {DEMO, "-5", {"-", "5"}},
    {DEMO, "1+2", {"1", "+", "2"}},
    {DEMO, "007", {"007"}},
    {DEMO, "1.e5", {"1.e5"}},
    {DEMO, "2.5E-07", {"2.5E-07"}},
    {DEMO, "1.5e", {"1.5e"}},
    {DEMO, "1e5.5", {"1e5", ".", "5"}},
    {DEMO, "1e5e", {"1e5", "e"}},
    {DEMO, "1ee", {"1e", "e"}},
    {DEMO, "1e.", {"1e", "."}},
    {DEMO, "1e+x", {"1e+", "x"}},
    {DEMO, "1e-]", {"1e-", "]"}},
    {DEMO, "1e++", {"1e+", "+"}},
    {DEMO, "1e+", {"1e+"}},
    {DEMO, "1e-5-", {"1e-5", "-"}},
    {DEMO, "1.5.", {"1.5", "."}},
    // Digit runs end at the first byte outside '0'-'9', whatever its
    // neighbours in the byte table and wherever it stands in the run.
    {DEMO, "12345678901234567890]", {"12345678901234567890", "]"}},
    {DEMO, "1234567/8:123456789:", {"1234567", "/", "8", ":", "123456789", ":"}},
    {DEMO, "1\xBA" "2345678 12345678\xFF" "1", {"1", "\xBA", "2345678", "12345678", "\xFF", "1"}},
    {DEMO, std::string("1234\0" "56789", 10), {"1234", std::string(1, '\0'), "56789"}},
    {WHITESPACE | STRINGS, "12abc", {"12abc"}},
    {WHITESPACE | STRINGS, "1.5e+3", {"1", ".", "5e", "+", "3"}},

    // Quoted strings keep their quotes and every character between them.
    {DEMO, "\"a\\\"b'c\"", {"\"a\\\"b'c\""}},
    {DEMO, "'a\"b'", {"'a\"b'"}},
    {DEMO, "'it''s'", {"'it'", "'s'"}},
    {DEMO, "\"a\\\\\"b", {"\"a\\\\\"", "b"}},
    {DEMO, "\"line\nbreak\"", {"\"line\nbreak\""}},
    {DEMO, "\"\"x", {"\"\"", "x"}},
    {DEMO, "\"  \"", {"\"  \""}},
    // Only an odd run of backslashes keeps a quote from closing the string.
    {DEMO, "\"a\\\\\\\"b\"", {"\"a\\\\\\\"b\""}},
    {DEMO, "\"\\\"\\\\\"x", {"\"\\\"\\\\\"", "x"}},
    {DEMO, "'a\\'b\\\\'c", {"'a\\'b\\\\'", "c"}},
    {DEMO, "\"" + std::string(5000, 'x') + "\\\"" + std::string(5000, 'y') + "\" 1",
     {"\"" + std::string(5000, 'x') + "\\\"" + std::string(5000, 'y') + "\"", "1"}},
    {WHITESPACE | NUMBERS, "\"ab\" 'c'", {"\"", "ab", "\"", "'", "c", "'"}},

    // Blank runs of every length, and tokens that follow one another with
    // and without blanks between them.
    {DEMO, "[\n                    1,\n        \"a\"  ]", {"[", "1", ",", "\"a\"", "]"}},
    {DEMO, std::string(17, ' ') + "\t" + std::string(9, ' ') + "x" + std::string(8, ' '), {"x"}},
    // Runs passed sixteen and eight at a time, ending at each place of a
    // block, with other whitespace in them.
    {DEMO, "a" + std::string(16, ' ') + "b" + std::string(15, ' ') + "c" + std::string(33, ' ') + "d", {"a", "b", "c", "d"}},
    {DEMO, "[  " + std::string(4, ' ') + "\n" + std::string(20, ' ') + "\r\n" + std::string(31, ' ') + "]", {"[", "]"}},
    {DEMO, std::string(40, ' ') + "7" + std::string(47, ' '), {"7"}},
    {DEMO, "12,34 ,5 6", {"12", ",", "34", ",", "5", "6"}},
    {DEMO, "true]false}x:", {"true", "]", "false", "}", "x", ":"}},

    // Words and operator characters.
    {DEMO, "[1,2]", {"[", "1", ",", "2", "]"}},
    {DEMO, "{\"k\": [true, 10]}", {"{", "\"k\"", ":", "[", "true", ",", "10", "]", "}"}},
    {DEMO, "a_b", {"a", "_", "b"}},
    {NUMBERS | STRINGS, "a b", {"a", " ", "b"}},
    {NUMBERS | STRINGS, "a\t\r\nb ", {"a", "\t", "\r", "\n", "b", " "}},

    // Comments.
    {DEMO | COMMENTS, "// note\na", {"a"}},
    {DEMO | COMMENTS, "/ a", {"/", "a"}},
    {DEMO | COMMENTS, "/* never closed", {}},
    {DEMO | COMMENTS, "a/**/b", {"a", "b"}},
    {DEMO | COMMENTS, "a/*/b", {"a"}},
    {DEMO | COMMENTS, "a/* x * / **/b", {"a", "b"}},
    {DEMO | COMMENTS, "a//x\rb", {"a", "b"}},
    {DEMO | COMMENTS, "a// to the end", {"a"}},
    {DEMO | COMMENTS, "a/b/", {"a", "/", "b", "/"}},
    {DEMO | COMMENTS, "// one\n// two\n/* three */ 3", {"3"}},
    {DEMO | COMMENTS, "\"//\"", {"\"//\""}},
    {COMMENTS, "a//x\n b", {"a", " ", "b"}},
    {COMMENTS, "a/*x*/ b", {"a", " ", "b"}},
    {DEMO, "// note\na", {"/", "/", "note", "a"}},

    // Operators: the longest defined one, else one character.
    {DEMO | OPERATORS, "<<x", {"<", "<", "x"}},
    {DEMO | OPERATORS, "<=x", {"<=", "x"}},
    {DEMO | OPERATORS, "<<=x", {"<<=", "x"}},
    {DEMO | OPERATORS, "<<<=", {"<", "<<="}},
    {DEMO | OPERATORS, "<=", {"<="}},
    {DEMO | OPERATORS, "<<", {"<", "<"}},
    {DEMO | OPERATORS, "<", {"<"}},
    {DEMO | OPERATORS, "< =", {"<", "="}},
    {DEMO | OPERATORS, "<=<=", {"<=", "<="}},
    {DEMO | OPERATORS, "<<=1", {"<<=", "1"}},
    {OPERATORS, "<< =", {"<", "<", " ", "="}},
    {DEMO, "<=x", {"<", "=", "x"}},
    {DEMO, "<<=", {"<", "<", "="}},

    // Bytes 128-255 and NUL are in no class: each is a token of its own.
    {DEMO, "a\xE9" "b", {"a", "\xE9", "b"}},
    {DEMO, "\xFF", {"\xFF"}},
    {DEMO, "\xA0" "1\x85", {"\xA0", "1", "\x85"}},
    {DEMO, std::string("a\0b", 3), {"a", std::string(1, '\0'), "b"}},
    {DEMO, "\"\xFF\xE9\"", {"\"\xFF\xE9\""}},
    {DEMO | OPERATORS, "<\xFF", {"<", "\xFF"}},
};
// clang-format on

std::string describe(const TokenCase& c) {
    return "options " + std::to_string(c.options) + ", input \"" + c.input + "\"";
}

TEST(TokenRecognitionTest, ReadsTheTokensOfATextInput) {
    for (const TokenCase& c : kTokenCases) {
        TokenScanner scanner(c.input);
        testing::configure(scanner, c.options);
        EXPECT_EQ(testing::readAllTokens(scanner), c.expected) << describe(c);
        EXPECT_EQ(scanner.readToken(), "") << describe(c);
        EXPECT_EQ(scanner.readToken(), "") << describe(c);
    }
}

// Every character comes from a fresh buffer refill, so look-ahead has to be
// kept by the scanner, not by the stream.
TEST(TokenRecognitionTest, ReadsTheSameTokensFromAStreamThatHoldsOneByteAtATime) {
    for (const TokenCase& c : kTokenCases) {
        testing::OneByteStream source(c.input);
        TokenScanner scanner(source.get());
        testing::configure(scanner, c.options);
        EXPECT_EQ(testing::readAllTokens(scanner), c.expected) << describe(c);
        EXPECT_EQ(scanner.readToken(), "") << describe(c);
        EXPECT_EQ(source.refills(), static_cast<int>(c.input.size())) << describe(c);
    }
}

// The position after each token, and the stream's state, are the same
// whether a run is taken from a large buffer, from one-byte refills, or
// character by character through get() (a tied stream is read that way).
TEST(TokenRecognitionTest, ReportsTheSamePositionsWhicheverWayTheStreamIsRead) {
    std::ostringstream prompt;
    for (const TokenCase& c : kTokenCases) {
        std::istringstream whole(c.input);
        testing::OneByteStream bytes(c.input);
        std::istringstream tied(c.input);
        tied.tie(&prompt);
        std::istream* const streams[] = {&whole, &bytes.get(), &tied};
        std::vector<std::vector<int>> positions;
        for (std::istream* stream : streams) {
            TokenScanner scanner(*stream);
            testing::configure(scanner, c.options);
            std::vector<int> trace;
            while (!scanner.readToken().empty()) trace.push_back(scanner.getPosition());
            trace.push_back(scanner.getPosition());
            trace.push_back(static_cast<int>(stream->rdstate()));
            positions.push_back(trace);
        }
        EXPECT_EQ(positions[1], positions[0]) << describe(c);
        EXPECT_EQ(positions[2], positions[0]) << describe(c);
    }
}

// Tokens found whole in the stream buffer and tokens that run across a
// refill come out the same: with the buffer refilled a few bytes at a time,
// every token of the table ends at the buffer's end somewhere, and the
// tokens, the positions after them and the final stream state match a read
// from one large buffer. Windows of 17 to 33 bytes end the table's runs of
// blanks with fewer than sixteen at hand, where a look at sixteen would
// pass the window's end (each window is a block of its own size).
TEST(TokenRecognitionTest, ReadsTheSameWhereverTheBufferEnds) {
    const auto trace = [](std::istream& stream, unsigned options) {
        TokenScanner scanner(stream);
        testing::configure(scanner, options);
        std::vector<std::string> steps;
        while (true) {
            const std::string token = scanner.readToken();
            steps.push_back(token + " @" + std::to_string(scanner.getPosition()));
            if (token.empty()) break;
        }
        steps.push_back("state " + std::to_string(stream.rdstate()));
        return steps;
    };
    for (const TokenCase& c : kTokenCases) {
        std::istringstream whole(c.input);
        const std::vector<std::string> expected = trace(whole, c.options);
        for (const std::size_t chunk : {2u, 3u, 4u, 5u, 7u, 8u, 9u, 16u, 17u, 18u, 19u, 33u}) {
            testing::ChunkedStream chunked(c.input, chunk);
            EXPECT_EQ(trace(chunked.get(), c.options), expected) << describe(c) << ", chunks of " << chunk;
        }
    }
}

// The parser's way to a token reads what readToken reads, with a token of
// one character as its code and no text, from a large buffer and from
// one-byte refills alike, and leaves the stream where readToken does.
TEST(TokenRecognitionTest, ReadTokenOrCharacterReadsTheTokensOfReadToken) {
    const auto trace = [](std::istream& stream, unsigned options, bool asCharacters) {
        TokenScanner scanner(stream);
        testing::configure(scanner, options);
        std::vector<std::string> steps;
        while (true) {
            std::string token;
            if (asCharacters) {
                int character = -2;
                token = scanner.readTokenOrCharacter(character);
                EXPECT_TRUE(character == -1 || token.empty())
                    << "character " << character << ", text " << token;
                EXPECT_NE(token.size(), 1u) << token;
                if (character >= 0) token = std::string(1, static_cast<char>(character));
            } else {
                token = scanner.readToken();
            }
            steps.push_back(token + " @" + std::to_string(scanner.getPosition()));
            if (token.empty()) break;
        }
        steps.push_back("state " + std::to_string(stream.rdstate()));
        return steps;
    };
    for (const TokenCase& c : kTokenCases) {
        for (const unsigned options : {c.options, c.options | OPERATORS, c.options | COMMENTS}) {
            std::istringstream whole(c.input);
            const std::vector<std::string> expected = trace(whole, options, false);
            std::istringstream wholeAgain(c.input);
            EXPECT_EQ(trace(wholeAgain, options, true), expected) << describe(c) << ", options " << options;
            testing::OneByteStream bytes(c.input);
            EXPECT_EQ(trace(bytes.get(), options, true), expected) << describe(c) << ", one byte at a time";
        }
    }
}

// Within a run of reads the scanner keeps the stream buffer's window and
// its look-ahead from one token to the next; the tokens are those read
// without a run, and once the run ends (or getPosition asks) the position,
// the stream's state and what is read next are too. Each table case is read
// in a run from one large buffer, from refills of a few bytes, one byte at
// a time and from a tied stream, with readToken, with readTokenOrCharacter,
// with readTokenView, and with a token pushed back and read again or the
// position asked for on the way.
TEST(TokenRecognitionTest, ARunOfReadsReadsWhatSingleReadsRead) {
    const auto trace = [](std::istream& stream, unsigned options, bool inRun, unsigned way) {
        TokenScanner scanner(stream);
        testing::configure(scanner, options);
        std::vector<std::string> steps;
        {
            std::unique_ptr<TokenScanner::TokenRun> run(inRun ? new TokenScanner::TokenRun(scanner)
                                                              : nullptr);
            for (int k = 0;; ++k) {
                int character = -1;
                std::string token;
                if (way == 4) {
                    // A view, with sixteen bytes readable at its data, and
                    // the string kept of it.
                    const std::string_view view = scanner.readTokenView(character);
                    EXPECT_TRUE(character == -1 || view.empty());
                    char sixteen[16] = {};
                    if (!view.empty()) std::memcpy(sixteen, view.data(), sizeof sixteen);
                    EXPECT_EQ(std::string(sixteen, view.size() < 16 ? view.size() : 16), view.substr(0, 16));
                    token = scanner.keepTokenText(view);
                } else {
                    token = way == 1 ? scanner.readTokenOrCharacter(character) : scanner.readToken();
                }
                if (character >= 0) token = std::string(1, static_cast<char>(character));
                if (way == 2 && k % 3 == 0) {
                    scanner.pushBackToken(token);
                    token = scanner.readToken();
                }
                steps.push_back(token);
                if (way == 3 && k % 2 == 1) steps.push_back("@" + std::to_string(scanner.getPosition()));
                if (token.empty()) break;
            }
        }
        steps.push_back("@" + std::to_string(scanner.getPosition()));
        steps.push_back("state " + std::to_string(stream.rdstate()));
        return steps;
    };
    std::ostringstream prompt;
    for (const TokenCase& c : kTokenCases) {
        for (unsigned way = 0; way < 5; ++way) {
            std::istringstream plain(c.input);
            const std::vector<std::string> expected = trace(plain, c.options, false, way);
            std::istringstream whole(c.input);
            EXPECT_EQ(trace(whole, c.options, true, way), expected) << describe(c) << ", way " << way;
            for (const std::size_t chunk : {1u, 2u, 3u, 5u, 16u}) {
                testing::ChunkedStream chunked(c.input, chunk);
                EXPECT_EQ(trace(chunked.get(), c.options, true, way), expected)
                    << describe(c) << ", way " << way << ", chunks of " << chunk;
            }
            std::istringstream tied(c.input);
            tied.tie(&prompt);
            EXPECT_EQ(trace(tied, c.options, true, way), expected) << describe(c) << ", tied, way " << way;
        }
    }
}

// A run that an error ends, as the parser's does, leaves the scanner and
// the stream where reading one character at a time would: the look-ahead
// after "12" read and held, "ab" next.
TEST(TokenRecognitionTest, ARunEndedByAnErrorLeavesTheStreamAsRead) {
    std::istringstream stream("12 ab");
    TokenScanner scanner(stream);
    testing::configure(scanner, DEMO);
    const auto readInRun = [&scanner] {
        const TokenScanner::TokenRun run(scanner);
        EXPECT_EQ(scanner.readToken(), "12");
        error("broken off");
    };
    EXPECT_ERROR_MESSAGE(readInRun(), "broken off");
    EXPECT_EQ(scanner.getPosition(), 3);
    EXPECT_EQ(scanner.readToken(), "ab");
}

// A pushed-back token comes back through it as well, one of one character
// as its code, whatever its kind; then the input goes on.
TEST(TokenRecognitionTest, ReadTokenOrCharacterReturnsPushedBackTokens) {
    TokenScanner scanner(std::string("{ab"));
    testing::configure(scanner, DEMO);
    int character = -2;
    EXPECT_EQ(scanner.readTokenOrCharacter(character), "");
    EXPECT_EQ(character, '{');
    for (const char* token : {"", "x", "[", "\"xy\"", "7"}) scanner.pushBackToken(token);
    const std::pair<std::string, int> expected[] = {{"", '7'}, {"\"xy\"", -1}, {"", '['}, {"", 'x'},
                                                    {"", -1},  {"ab", -1},     {"", -1}};
    for (const auto& [text, code] : expected) {
        EXPECT_EQ(scanner.readTokenOrCharacter(character), text);
        EXPECT_EQ(character, code) << text;
    }
}

// With whitespace as tokens, the tokens put together give back the input:
// no character is read twice or lost, whichever way a number ends.
TEST(TokenRecognitionTest, LosesAndRepeatsNoCharacter) {
    const std::string input =
        "1e+x 1e-] 1e+ 1e++ 1e 1ee 1e. 1E5 1.5e+3 1.2.3 12abc 1. 1.e 1.5e-07x 1e5.5 007 9,"
        "\"q\\\"\" <<= <<x <= \xFF\xE9 1e";
    const unsigned optionSets[] = {NUMBERS | STRINGS, NUMBERS | STRINGS | OPERATORS, NUMBERS, NONE};
    for (const unsigned options : optionSets) {
        testing::OneByteStream source(input);
        TokenScanner scanner(source.get());
        testing::configure(scanner, options);
        std::string joined;
        for (const std::string& token : testing::readAllTokens(scanner)) joined += token;
        EXPECT_EQ(joined, input) << "options " << options;
    }
}

TEST(TokenRecognitionTest, UnterminatedStringIsAnErrorAndConsumesTheRest) {
    struct Case {
        std::string input;
        Tokens before;
    };
    const Case cases[] = {
        {"\"abc", {}}, {"x 'abc", {"x"}}, {"\"abc\\\"", {}}, {"'", {}}, {"1 \"it's", {"1"}},
    };
    for (const Case& c : cases) {
        TokenScanner scanner(c.input);
        testing::configure(scanner, DEMO);
        for (const std::string& token : c.before) EXPECT_EQ(scanner.readToken(), token) << c.input;
        EXPECT_ERROR_MESSAGE(scanner.readToken(), "TokenScanner found unterminated string");
        EXPECT_EQ(scanner.getPosition(), -1) << c.input;  // the stream ran out and failed
        EXPECT_EQ(scanner.readToken(), "") << c.input;
        EXPECT_EQ(scanner.readToken(), "") << c.input;
    }
}

// An operator that fails to match gives back characters that a string
// then starts with: the string reads them first, then the stream.
TEST(TokenRecognitionTest, AStringReadsGivenBackCharactersBeforeTheStream) {
    TokenScanner scanner(std::string("<\"a\\\"b\" 1"));
    testing::configure(scanner, DEMO);
    scanner.defineOperator("<\"ab");
    EXPECT_EQ(testing::readAllTokens(scanner), Tokens({"<", "\"a\\\"b\"", "1"}));
}

TEST(TokenRecognitionTest, PushedBackTokensComeBackLastInFirstOut) {
    TokenScanner scanner(std::string("a b"));
    scanner.enableWhitespaceSkipping();
    EXPECT_EQ(scanner.readToken(), "a");
    scanner.pushBackToken("x");
    scanner.pushBackToken("y");
    EXPECT_EQ(scanner.readToken(), "y");
    EXPECT_EQ(scanner.readToken(), "x");
    EXPECT_EQ(scanner.readToken(), "b");
    EXPECT_EQ(scanner.readToken(), "");
}

TEST(TokenRecognitionTest, PushedBackTokensAreReturnedUnchangedWhateverTheOptions) {
    TokenScanner scanner(std::string("12abc"));
    testing::configure(scanner, DEMO | COMMENTS);
    EXPECT_EQ(scanner.readToken(), "12");  // the "a" waits as look-ahead
    const Tokens given = {"", " two words ", "// not a comment", "\"open", "12abc"};
    for (const std::string& token : given) scanner.pushBackToken(token);
    for (auto it = given.rbegin(); it != given.rend(); ++it) EXPECT_EQ(scanner.readToken(), *it);
    EXPECT_EQ(scanner.readToken(), "abc");
    EXPECT_EQ(scanner.readToken(), "");
    scanner.pushBackToken("after the end");
    EXPECT_EQ(scanner.readToken(), "after the end");
    EXPECT_EQ(scanner.readToken(), "");
}

TEST(TokenRecognitionTest, AnOptionSwitchedOnTakesEffectWithTheNextToken) {
    TokenScanner scanner(std::string(" a 12 \"b c\""));
    EXPECT_EQ(scanner.readToken(), " ");
    EXPECT_EQ(scanner.readToken(), "a");
    scanner.enableWhitespaceSkipping();
    EXPECT_EQ(scanner.readToken(), "12");
    scanner.enableStringScanning();
    EXPECT_EQ(scanner.readToken(), "\"b c\"");
}

TEST(TokenRecognitionTest, OperatorsMatchInAnyCaseAndKeepTheirInputLetters) {
    TokenScanner scanner(std::string("#iF x #ENDIF #end #If"));
    scanner.enableWhitespaceSkipping();
    scanner.defineOperator("#IF");
    scanner.defineOperator("#endif");
    EXPECT_EQ(testing::readAllTokens(scanner), Tokens({"#iF", "x", "#ENDIF", "#", "end", "#If"}));
}

TEST(TokenRecognitionTest, ExtraWordCharactersJoinWords) {
    TokenScanner scanner(std::string("a_b-c \xE9t\xE9 $x"));
    scanner.enableWhitespaceSkipping();
    scanner.addWordChars("_");
    scanner.addWordChars("\xE9");
    EXPECT_EQ(testing::readAllTokens(scanner), Tokens({"a_b", "-", "c", "\xE9t\xE9", "$", "x"}));
}

}  // namespace
}  // namespace orvane
