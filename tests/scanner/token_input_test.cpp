#include <gtest/gtest.h>

#include <fstream>
#include <ios>
#include <istream>
#include <memory>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "orvane/scanner/token_scanner.h"
#include "tests/scanner/one_byte_stream.h"
#include "tests/scanner/scanner_options.h"
#include "tests/testing/expect_error.h"

namespace orvane {
namespace {

using Tokens = std::vector<std::string>;

TEST(TokenInputTest, ADefaultScannerYieldsOnlyTheEnd) {
    TokenScanner scanner;
    EXPECT_EQ(scanner.readToken(), "");
    EXPECT_EQ(scanner.readToken(), "");
}

TEST(TokenInputTest, AStreamAtItsEndOrNeverOpenedYieldsTheEndAtOnce) {
    std::istringstream exhausted("abc");
    std::string word;
    exhausted >> word;
    TokenScanner fromExhausted(exhausted);
    EXPECT_EQ(fromExhausted.readToken(), "");

    std::ifstream missing("no-such-directory/no-such-file.txt");
    TokenScanner fromMissing(missing);
    EXPECT_EQ(fromMissing.readToken(), "");
}

TEST(TokenInputTest, ReadsACallersStreamFromWhereItStands) {
    std::istringstream stream("skip this");
    std::string first;
    stream >> first;
    TokenScanner scanner(stream);
    scanner.enableWhitespaceSkipping();
    EXPECT_EQ(testing::readAllTokens(scanner), Tokens({"this"}));
}

// The string is copied: changing the caller's text afterwards changes nothing.
// Reading leaves a caller's stream as its unformatted single-character read
// would: failed and at its end once the input is exhausted, and a stream
// tied to an output stream has that output flushed before it is read.
TEST(TokenInputTest, LeavesACallersStreamInTheStateOfItsOwnReads) {
    std::istringstream source("ab");
    TokenScanner scanner(source);
    EXPECT_EQ(scanner.readToken(), "ab");
    EXPECT_TRUE(source.eof());
    EXPECT_TRUE(source.fail());
    EXPECT_FALSE(source.bad());

    struct SyncCounter : std::streambuf {
        int syncs = 0;
        int sync() override {
            ++syncs;
            return 0;
        }
    } counter;
    std::ostream prompt(&counter);
    // The first token lies whole in the stream buffer, with more after it:
    // the output must have been flushed once it is read, not only when the
    // buffer runs out. So with a run of reads.
    for (const bool inRun : {false, true}) {
        counter.syncs = 0;
        std::istringstream tied("x y");
        tied.tie(&prompt);
        scanner.attachInput(tied);
        scanner.enableWhitespaceSkipping();
        const std::unique_ptr<TokenScanner::TokenRun> run(inRun ? new TokenScanner::TokenRun(scanner)
                                                                : nullptr);
        EXPECT_EQ(scanner.readToken(), "x");
        EXPECT_GT(counter.syncs, 0) << "in a run " << inRun;
        if (!inRun) continue;
        const int before = counter.syncs;
        EXPECT_EQ(scanner.readToken(), "y");
        EXPECT_GT(counter.syncs, before);
    }
}

// A stream buffer that serves its text and then fails to read by throwing,
// as a file stream does on a read error (a directory opened as a file).
class FailingBuffer : public std::streambuf {
public:
    explicit FailingBuffer(std::string source) : text(std::move(source)) {
        setg(&text[0], &text[0], &text[0] + text.size());
    }

protected:
    int_type underflow() override { throw std::ios_base::failure("read error"); }

private:
    std::string text;
};

// A read that fails ends the input as the stream's own get() would: the
// stream goes bad, and no exception comes out of the scanner.
TEST(TokenInputTest, AFailedReadEndsTheInputAndLeavesTheStreamBad) {
    struct Case {
        std::string input;
        Tokens tokens;
    };
    const Case cases[] = {{"", {}}, {"ab", {"ab"}}, {"1  ", {"1"}}, {"[1,", {"[", "1", ","}}};
    for (const Case& c : cases) {
        FailingBuffer buffer(c.input);
        std::istream stream(&buffer);
        TokenScanner scanner(stream);
        testing::configure(scanner, testing::DEMO);
        EXPECT_EQ(testing::readAllTokens(scanner), c.tokens) << c.input;
        EXPECT_TRUE(stream.bad()) << c.input;
        EXPECT_EQ(scanner.readToken(), "") << c.input;
    }

    FailingBuffer buffer("\"abc");
    std::istream stream(&buffer);
    TokenScanner scanner(stream);
    testing::configure(scanner, testing::DEMO);
    EXPECT_ERROR_MESSAGE(scanner.readToken(), "TokenScanner found unterminated string");
    EXPECT_TRUE(stream.bad());
    EXPECT_EQ(scanner.getPosition(), -1);
}

TEST(TokenInputTest, ReadsAPrivateCopyOfAText) {
    std::string text = "one";
    TokenScanner scanner(text);
    text = "two";
    EXPECT_EQ(scanner.readToken(), "one");
}

TEST(TokenInputTest, AttachingNewInputDropsPushedBackTokensAndLookAhead) {
    TokenScanner scanner(std::string("12abc"));
    scanner.enableNumberScanning();
    EXPECT_EQ(scanner.readToken(), "12");  // the "a" waits as look-ahead
    scanner.pushBackToken("12");
    scanner.attachInput(std::string("x"));
    EXPECT_EQ(scanner.readToken(), "x");
    EXPECT_EQ(scanner.readToken(), "");

    std::istringstream stream("y");
    scanner.pushBackToken("x");
    scanner.attachInput(stream);
    EXPECT_EQ(scanner.readToken(), "y");
    EXPECT_EQ(scanner.readToken(), "");
}

TEST(TokenInputTest, KeepsOptionsWordCharactersAndOperatorsAcrossNewInput) {
    TokenScanner scanner(std::string("ignored"));
    testing::configure(scanner, testing::DEMO | testing::COMMENTS | testing::OPERATORS);
    scanner.addWordChars("_");
    const std::string text = " 1.5e3 /* c */ \"s t\" a_b <<= // end";
    const Tokens expected = {"1.5e3", "\"s t\"", "a_b", "<<="};

    scanner.attachInput(text);
    EXPECT_EQ(testing::readAllTokens(scanner), expected);

    testing::OneByteStream source(text);
    scanner.attachInput(source.get());
    EXPECT_EQ(testing::readAllTokens(scanner), expected);

    scanner.attachInput(text);
    EXPECT_EQ(testing::readAllTokens(scanner), expected);
}

// Run under the leak checker: each string stream the scanner made is
// deleted, and a caller's stream (here on the stack) never is.
TEST(TokenInputTest, SwitchesBetweenItsOwnStreamsAndACallers) {
    std::istringstream stream("caller");
    TokenScanner scanner(std::string("first"));
    scanner.attachInput(std::string("second"));
    EXPECT_EQ(scanner.readToken(), "second");
    scanner.attachInput(stream);
    EXPECT_EQ(scanner.readToken(), "caller");
    scanner.attachInput(std::string("third"));
    EXPECT_EQ(scanner.readToken(), "third");
    scanner.attachInput(stream);
    EXPECT_EQ(scanner.readToken(), "");
}

TEST(TokenInputTest, WordCharactersAreAsciiLettersDigitsAndTheAddedOnes) {
    TokenScanner scanner;
    for (int code = 0; code < 256; ++code) {
        const char ch = static_cast<char>(code);
        const bool letterOrDigit =
            (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9');
        EXPECT_EQ(scanner.isWordChar(ch), letterOrDigit) << code;
    }
    scanner.addWordChars("_");
    scanner.addWordChars("\xE9\xFF");
    EXPECT_TRUE(scanner.isWordChar('_'));
    EXPECT_TRUE(scanner.isWordChar('\xE9'));
    EXPECT_TRUE(scanner.isWordChar('\xFF'));
    EXPECT_FALSE(scanner.isWordChar('\xC9'));
    EXPECT_FALSE(scanner.isWordChar('-'));
    EXPECT_FALSE(scanner.isWordChar('\0'));
}

}  // namespace
}  // namespace orvane
