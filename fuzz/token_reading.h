// What the scanner fuzz target reads with each build of the scanner: every
// token of a text, with the position after each and the stream's state at
// the end. The plain build (every character through get()) is the oracle for
// the buffered one; both are linked into the target, each in its own
// namespace (see orvane/scanner/token_scanner.h), and this header is compiled with
// each.
#ifndef ORVANE_FUZZ_TOKEN_READING_H
#define ORVANE_FUZZ_TOKEN_READING_H

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <utility>
#include <vector>

#include "orvane/scanner/token_scanner.h"
#include "orvane/support/error.h"

namespace orvane {
namespace fuzzing {

struct TokenReading {
    std::vector<std::string> tokens;
    std::vector<int> positions;
    bool unterminated = false;
    int finalState = 0;

    bool operator==(const TokenReading& other) const {
        return tokens == other.tokens && positions == other.positions && unterminated == other.unterminated &&
               finalState == other.finalState;
    }
};

// The first input byte: the four options, one of four operator sets, extra
// word characters, and whether the scanner reads a caller's stream.
inline bool optionSet(std::uint8_t options, unsigned bit) {
    return ((static_cast<unsigned>(options) >> bit) & 1U) != 0;
}
inline std::size_t operatorSetOf(std::uint8_t options) {
    return (static_cast<std::size_t>(options) >> 4) & 3U;
}
inline bool readsCallersStream(std::uint8_t options) { return optionSet(options, 7); }

// The reading of `text` from a string stream by the plain build.
TokenReading readPlainly(const std::string& text, std::uint8_t options);

inline namespace ORVANE_SCANNER_BUILD {

inline void configure(TokenScanner& scanner, std::uint8_t options) {
    static const std::vector<std::string> operatorSets[] = {
        {},
        {"<=", "<<=", ">=", "==", "!=", "&&", "||"},
        {"->", "::", "...", "//", "/*", "*/", "e+", ".5"},
        {"AND", "Or", "x", "\"\"", "''", " \t", "\r\n"},
    };
    if (optionSet(options, 0)) scanner.enableWhitespaceSkipping();
    if (optionSet(options, 1)) scanner.enableCommentSkipping();
    if (optionSet(options, 2)) scanner.enableNumberScanning();
    if (optionSet(options, 3)) scanner.enableStringScanning();
    if (optionSet(options, 6)) scanner.addWordChars("_$.\x80\xff");
    for (const std::string& op : operatorSets[operatorSetOf(options)]) scanner.defineOperator(op);
}

// The token, read with readToken, or with readTokenOrCharacter and a token
// of one character made into its text again.
inline std::string readOneToken(TokenScanner& scanner, bool asCharacter) {
    if (!asCharacter) return scanner.readToken();
    int character = -1;
    std::string token = scanner.readTokenOrCharacter(character);
    if (character >= 0) token = std::string(1, static_cast<char>(character));
    return token;
}

// Token k is read with readTokenOrCharacter when bit k % 8 of `characterWays`
// is set, with readToken otherwise.
inline TokenReading readEverything(std::istream& stream, std::uint8_t options,
                                   std::uint8_t characterWays = 0) {
    TokenScanner scanner;
    configure(scanner, options);
    scanner.attachInput(stream);
    TokenReading reading;
    try {
        for (unsigned k = 0;; ++k) {
            std::string token =
                readOneToken(scanner, ((static_cast<unsigned>(characterWays) >> (k % 8)) & 1U) != 0);
            reading.positions.push_back(scanner.getPosition());
            if (token.empty()) break;
            reading.tokens.push_back(std::move(token));
        }
    } catch (const ErrorException&) {
        reading.unterminated = true;
    }
    reading.finalState = static_cast<int>(stream.rdstate());
    return reading;
}

// readEverything within one run of reads (TokenScanner::TokenRun), with the
// position taken once, after the run: the tokens, that position and the
// stream's state must be those of reading without the run.
inline TokenReading readInOneRun(std::istream& stream, std::uint8_t options, std::uint8_t characterWays) {
    TokenScanner scanner;
    configure(scanner, options);
    scanner.attachInput(stream);
    TokenReading reading;
    try {
        const TokenScanner::TokenRun run(scanner);
        for (unsigned k = 0;; ++k) {
            std::string token =
                readOneToken(scanner, ((static_cast<unsigned>(characterWays) >> (k % 8)) & 1U) != 0);
            if (token.empty()) break;
            reading.tokens.push_back(std::move(token));
        }
    } catch (const ErrorException&) {
        reading.unterminated = true;
    }
    reading.positions.push_back(scanner.getPosition());
    reading.finalState = static_cast<int>(stream.rdstate());
    return reading;
}

}  // namespace ORVANE_SCANNER_BUILD
}  // namespace fuzzing
}  // namespace orvane

#endif
