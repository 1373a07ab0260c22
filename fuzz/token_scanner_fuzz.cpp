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
// And how the stream is read must not matter: the scanner reading from one
// large stream buffer and across refills of a few bytes gives the tokens,
// the positions after them and the final stream state that its plain build,
// reading every character through get(), gives.
#include <cstddef>
#include <cstdint>
#include <istream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/token_reading.h"
#include "orvane/scanner/token_scanner.h"
#include "orvane/support/error.h"
#include "testkit/chunked_stream.h"

namespace {

using orvane::fuzzCheck;
using orvane::visible;

struct Options {
    bool whitespaceSkipping;
    bool commentSkipping;
    bool streamInput;
};

Options readOptions(std::uint8_t byte) {
    using orvane::fuzzing::optionSet;
    return Options{optionSet(byte, 0), optionSet(byte, 1), orvane::fuzzing::readsCallersStream(byte)};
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

// The buffered reading, from one large buffer and across refills of a few
// bytes, must be the plain one.
void checkBufferedReadingIsPlainReading(std::uint8_t options, const std::string& text,
                                        std::uint8_t steering) {
    using orvane::fuzzing::TokenReading;
    const TokenReading plain = orvane::fuzzing::readPlainly(text, options);
    std::istringstream whole(text);
    fuzzCheck(orvane::fuzzing::readEverything(whole, options) == plain,
              [&] { return "the buffered reading of " + visible(text) + " is not the plain one"; });
    // The parser's way to a token, taken for some tokens and readToken for
    // the others, reads the same tokens.
    std::istringstream mixed(text);
    fuzzCheck(orvane::fuzzing::readEverything(mixed, options, steering) == plain, [&] {
        return "the reading of " + visible(text) + " with readTokenOrCharacter as steered by " +
               std::to_string(steering) + " is not the plain one";
    });
    std::istringstream characters(text);
    fuzzCheck(orvane::fuzzing::readEverything(characters, options, 0xFF) == plain, [&] {
        return "the reading of " + visible(text) + " with readTokenOrCharacter is not the plain one";
    });
    const std::size_t chunk = 1 + steering % 5;
    orvane::testing::ChunkedStream chunked(text, chunk);
    fuzzCheck(orvane::fuzzing::readEverything(chunked.get(), options) == plain, [&] {
        return "the reading of " + visible(text) + " across refills of " + std::to_string(chunk) +
               " bytes is not the plain one";
    });
    // Within one run of reads, from one buffer and across refills: the same
    // tokens, and once the run ends the position and the stream's state of
    // the plain reading. An unterminated string leaves no position after it
    // in the plain reading to compare with.
    std::istringstream wholeRun(text);
    orvane::testing::ChunkedStream chunkedRun(text, chunk);
    for (std::istream* stream : {static_cast<std::istream*>(&wholeRun), &chunkedRun.get()}) {
        const TokenReading run = orvane::fuzzing::readInOneRun(*stream, options, steering);
        const bool same = run.tokens == plain.tokens && run.unterminated == plain.unterminated &&
                          run.finalState == plain.finalState &&
                          (plain.unterminated || run.positions.back() == plain.positions.back());
        fuzzCheck(same,
                  [&] { return "the reading of " + visible(text) + " in one run is not the plain one"; });
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    orvane::throwErrors = true;
    orvane::FuzzInput input(data, size);
    const std::uint8_t optionByte = input.takeByte();
    const Options options = readOptions(optionByte);
    const std::uint8_t steering = input.takeByte();
    const std::string text = input.takeRest();

    std::istringstream stream(text);
    orvane::TokenScanner scanner;
    orvane::fuzzing::configure(scanner, optionByte);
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
            // Pushed-back tokens among them, some through the parser's way.
            const std::string token = orvane::fuzzing::readOneToken(
                scanner, ((static_cast<unsigned>(steering) >> (count % 8)) & 1U) != 0);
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
    checkBufferedReadingIsPlainReading(optionByte, text, steering);
    return 0;
}
