// Tokenizes a tiny expression language read from standard input: names,
// unsigned numbers, double-quoted strings, the operators of the language
// (two-character ones such as "<=" and "**" come out whole), and comments in
// the // and /* */ forms, which are skipped. Each token is printed on a line
// of its own with the line and column where it starts and its kind.
#include <iostream>
#include <string>

#include <orvane/scanner/token_scanner.h>

namespace {

const char* kindName(orvane::TokenKind kind) {
    switch (kind) {
        case orvane::TOKEN_WORD:
            return "name";
        case orvane::TOKEN_NUMBER:
            return "number";
        case orvane::TOKEN_STRING:
            return "string";
        case orvane::TOKEN_OPERATOR:
            return "operator";
        case orvane::TOKEN_SPACE:
            return "space";
        case orvane::TOKEN_END:
            break;
    }
    return "end";
}

}  // namespace

int main() {
    orvane::TokenScanner scanner(std::cin);
    scanner.enableWhitespaceSkipping();
    scanner.enableCommentSkipping();
    scanner.enableNumberScanning();
    scanner.enableStringScanning();
    scanner.addWordChars("_");
    scanner.enableTokenPositions();
    for (const char* op : {"<=", ">=", "==", "!=", "**", "&&", "||", ":="}) {
        scanner.defineOperator(op);
    }

    for (std::string token = scanner.readToken(); !token.empty(); token = scanner.readToken()) {
        const orvane::TokenPosition start = scanner.tokenStart();
        std::cout << start.line << ':' << start.column << ' ' << kindName(scanner.classifyToken(token)) << ' '
                  << token << '\n';
    }
    return 0;
}
