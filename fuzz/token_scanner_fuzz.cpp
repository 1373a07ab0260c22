// The token scanner on arbitrary bytes, under every combination of its four
// options, with one of a few operator sets and extra word characters.
//
// Input: one byte of configuration, one byte that steers the push-backs and
// queries, then the text.
//
// Besides "no crash, no other error than an unterminated string", the
// scanner must neither lose nor repeat a character: with whitespace and
// comment skipping off, the tokens joined give back the text exactly; with
// only whitespace skipping on, they give it back less some whitespace. An
// unterminated string consumes the rest of the text, so there the tokens
// before the error must be followed in the text by exactly such a string.
// And where the stream buffer ends must not matter: a reading from one
// large buffer and one across refills of a few bytes give the same tokens
// at the same positions.
#include <cstddef>
#include <cstdint>
#include <istream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "scanner/token_scanner.h"
#include "support/error.h"
#include "tests/scanner/chunked_stream.h"

namespace {

using orvane::fuzzCheck;
using orvane::visible;

const std::vector<std::vector<std::string>> operatorSets = {
    {},
    {"<=", "<<=", ">=", "==", "!=", "&&", "||"},
    {"->", "::", "...", "//", "/*", "*/", "e+", ".5"},
    {"AND", "Or", "x", "\"\"", "''", " \t", "\r\n"},
};

struct Options {
    bool whitespaceSkipping;
    bool commentSkipping;
    bool numberScanning;
    bool stringScanning;
    std::size_t operatorSet;
    bool extraWordChars;
    bool streamInput;
};

Options readOptions(std::uint8_t byte) {
    return Options{(byte & 1) != 0,
                   (byte & 2) != 0,
                   (byte & 4) != 0,
                   (byte & 8) != 0,
                   static_cast<std::size_t>((byte >> 4) & 3),
                   (byte & 64) != 0,
                   (byte & 128) != 0};
}

void configure(orvane::TokenScanner& scanner, const Options& options) {
    if (options.whitespaceSkipping) scanner.enableWhitespaceSkipping();
    if (options.commentSkipping) scanner.enableCommentSkipping();
    if (options.numberScanning) scanner.enableNumberScanning();
    if (options.stringScanning) scanner.enableStringScanning();
    if (options.extraWordChars) scanner.addWordChars("_$.\x80\xff");
    for (const std::string& op : operatorSets[options.operatorSet]) scanner.defineOperator(op);
}

bool isBlank(char ch) {
    const auto byte = static_cast<unsigned char>(ch);
    return byte == ' ' || (byte >= '\t' && byte <= '\r');
}

// Whether `rest` is one quoted string that never closes: a quote, then no
// unescaped copy of it.
bool isUnterminatedString(const std::string& rest) {
    if (rest.empty() || (rest[0] != '"' && rest[0] != '\'')) return false;
    bool escaped = false;
    for (std::size_t i = 1; i < rest.size(); ++i) {
        if (rest[i] == rest[0] && !escaped) return false;
        escaped = rest[i] == '\\' && !escaped;
    }
    return true;
}

// Matches `joined` against the start of `text`, skipping only whitespace
// in the text when `skipBlanks` is set; returns where the match ended in
// the text, or npos when the tokens are not the text's own characters.
std::size_t matchTokens(const std::string& joined, const std::string& text, bool skipBlanks) {
    std::size_t at = 0;
    for (const char ch : joined) {
        while (skipBlanks && at < text.size() && text[at] != ch && isBlank(text[at])) ++at;
        if (at == text.size() || text[at] != ch) return std::string::npos;
        ++at;
    }
    return at;
}

void checkTokensGiveBackText(const Options& options, const std::string& text, const std::string& joined,
                             bool unterminated) {
    if (options.commentSkipping) return;
    std::size_t end = matchTokens(joined, text, options.whitespaceSkipping);
    fuzzCheck(end != std::string::npos,
              [&] { return "the tokens " + visible(joined) + " are not the text " + visible(text); });
    if (options.whitespaceSkipping) {
        while (end < text.size() && isBlank(text[end])) ++end;
    }
    const std::string rest = text.substr(end);
    if (unterminated) {
        fuzzCheck(isUnterminatedString(rest), [&] {
            return "after the tokens " + visible(joined) + " the text goes on with " + visible(rest);
        });
    } else {
        fuzzCheck(rest.empty(),
                  [&] { return "the tokens " + visible(joined) + " leave " + visible(rest) + " unread"; });
    }
}

// Exercises the push-back and the queries between two tokens; none of
// them may change what the next token is.
void probe(orvane::TokenScanner& scanner, std::uint8_t steering, std::size_t count) {
    switch ((static_cast<unsigned>(steering) >> (count % 4 * 2)) & 3U) {
        case 1: {
            const bool more = scanner.moreTokensAvailable();
            const std::string next = scanner.readToken();
            fuzzCheck(more == !next.empty(),
                      [&] { return "moreTokensAvailable disagrees with " + visible(next); });
            scanner.pushBackToken(next);
            break;
        }
        case 2:
            scanner.getPosition();
            break;
        case 3: {
            const std::string next = scanner.readToken();
            scanner.pushBackToken("pushed");
            scanner.pushBackToken("");
            fuzzCheck(scanner.readToken().empty() && scanner.readToken() == "pushed",
                      [&] { return "pushed-back tokens come back out of order"; });
            scanner.pushBackToken(next);
            break;
        }
        default:
            break;
    }
}

// The tokens of the whole text, and whether it ended in an unterminated
// string, read with the given options and without probes.
struct Reading {
    std::vector<std::string> tokens;
    std::vector<int> positions;
    bool unterminated = false;
};

Reading readEverything(std::istream& stream, const Options& options) {
    orvane::TokenScanner scanner;
    configure(scanner, options);
    scanner.attachInput(stream);
    Reading reading;
    try {
        while (true) {
            std::string token = scanner.readToken();
            reading.positions.push_back(scanner.getPosition());
            if (token.empty()) break;
            reading.tokens.push_back(std::move(token));
        }
    } catch (const orvane::ErrorException&) {
        reading.unterminated = true;
    }
    return reading;
}

// Tokens found whole in a large stream buffer must be the tokens read across
// refills of a few bytes, at the same positions.
void checkBufferEndsChangeNothing(const Options& options, const std::string& text, std::uint8_t steering) {
    std::istringstream whole(text);
    const Reading expected = readEverything(whole, options);
    orvane::testing::ChunkedStream chunked(text, 1 + steering % 5);
    const Reading actual = readEverything(chunked.get(), options);
    fuzzCheck(actual.tokens == expected.tokens && actual.positions == expected.positions &&
                  actual.unterminated == expected.unterminated,
              [&] {
                  return "refills of " + std::to_string(1 + steering % 5) + " bytes change the reading of " +
                         visible(text);
              });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    orvane::throwErrors = true;
    orvane::FuzzInput input(data, size);
    const Options options = readOptions(input.takeByte());
    const std::uint8_t steering = input.takeByte();
    const std::string text = input.takeRest();

    std::istringstream stream(text);
    orvane::TokenScanner scanner;
    configure(scanner, options);
    if (options.streamInput) {
        scanner.attachInput(stream);
    } else {
        scanner.attachInput(text);
    }

    std::string joined;
    bool unterminated = false;
    try {
        // Every token but the last takes at least one character.
        for (std::size_t count = 0;; ++count) {
            fuzzCheck(count <= text.size(),
                      [&] { return "more tokens than characters in " + visible(text); });
            probe(scanner, steering, count);
            const std::string token = scanner.readToken();
            scanner.classifyToken(token);
            scanner.unquoteToken(token);
            if (token.empty()) break;
            joined += token;
        }
    } catch (const orvane::ErrorException& e) {
        fuzzCheck(e.getMessage() == "TokenScanner found unterminated string",
                  [&] { return "unexpected error " + visible(e.getMessage()) + " on " + visible(text); });
        unterminated = true;
    }
    fuzzCheck(scanner.readToken().empty(), [&] { return "a token after the end of " + visible(text); });
    checkTokensGiveBackText(options, text, joined, unterminated);
    checkBufferEndsChangeNothing(options, text, steering);
    return 0;
}
