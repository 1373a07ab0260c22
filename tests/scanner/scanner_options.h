// Option sets for scanner tests, as bit flags, and a reader of all tokens.
#ifndef ORVANE_TESTS_SCANNER_SCANNER_OPTIONS_H
#define ORVANE_TESTS_SCANNER_SCANNER_OPTIONS_H

#include <string>
#include <vector>

#include "orvane/scanner/token_scanner.h"

namespace orvane {
namespace testing {

enum ScannerOption : unsigned {
    NONE = 0,
    WHITESPACE = 1U << 0,
    COMMENTS = 1U << 1,
    NUMBERS = 1U << 2,
    STRINGS = 1U << 3,
    // Defines the operators "<=" and "<<=".
    OPERATORS = 1U << 4,
    // The options the JSON demo uses.
    DEMO = WHITESPACE | NUMBERS | STRINGS,
};

inline void configure(TokenScanner& scanner, unsigned options) {
    if (options & WHITESPACE) scanner.enableWhitespaceSkipping();
    if (options & COMMENTS) scanner.enableCommentSkipping();
    if (options & NUMBERS) scanner.enableNumberScanning();
    if (options & STRINGS) scanner.enableStringScanning();
    if (options & OPERATORS) {
        scanner.defineOperator("<=");
        scanner.defineOperator("<<=");
    }
}

// The tokens up to end of input, which is not included. Stops after a
// generous count, so a scanner that never reaches the end fails instead of
// hanging.
inline std::vector<std::string> readAllTokens(TokenScanner& scanner, std::size_t limit = 10000) {
    std::vector<std::string> tokens;
    while (tokens.size() < limit) {
        std::string token = scanner.readToken();
        if (token.empty()) break;
        tokens.push_back(std::move(token));
    }
    return tokens;
}

}  // namespace testing
}  // namespace orvane

#endif
