// Questions about the input and about token texts.
#include <ios>
#include <string>
#include <utility>

#include "orvane/scanner/token_scanner.h"
#include "orvane/support/error.h"
#include "scanner/ascii_classes.h"

namespace orvane {
inline namespace ORVANE_SCANNER_BUILD {

namespace {

// The value of a digit in a number of any base up to 36: 0-9 for decimal
// digits, 10-35 for the letters in either case, -1 for anything else.
int digitValue(char ch) {
    const int code = ascii::codeOf(ch);
    if (ascii::isDigit(code)) return code - '0';
    if (code >= 'a' && code <= 'z') return code - 'a' + 10;
    if (code >= 'A' && code <= 'Z') return code - 'A' + 10;
    return -1;
}

// The character that a backslash and the letter after it stand for, or -1
// when the letter is no such escape.
int simpleEscape(char ch) {
    switch (ch) {
        case '"':
            return '"';
        case '\'':
            return '\'';
        case '\\':
            return '\\';
        case 'a':
            return 7;
        case 'b':
            return 8;
        case 'f':
            return 12;
        case 'n':
            return 10;
        case 'r':
            return 13;
        case 't':
            return 9;
        case 'v':
            return 11;
        default:
            return -1;
    }
}

}  // namespace

bool TokenScanner::moreTokensAvailable() {
    std::string token = readToken();
    const bool more = !token.empty();
    pushBackToken(std::move(token));
    return more;
}

// Characters waiting in the look-ahead store are not subtracted: the one a
// token's end was found by counts as read.
int TokenScanner::getPosition() {
    settleWindow();
    const int saved = pushedBackTokens.size();
    if (saved >= 2) error("Internal error: getPosition after two saves");
    const std::streamoff position = input->tellg();
    // A failed stream has no position, and a pushed-back token does not give
    // it one.
    if (position < 0) return -1;
    const int offset = static_cast<int>(position);
    if (saved == 0) return offset;
    return offset - static_cast<int>(pushedBackTokens.peek().size());
}

void TokenScanner::expectToken(const std::string& expected) {
    const std::string token = readToken();
    if (token != expected) {
        error("Found \"" + token + "\"" + " when expecting \"" + expected + "\"");
    }
}

TokenKind TokenScanner::classifyToken(std::string token) const {
    if (token.empty()) return TOKEN_END;
    const int first = ascii::codeOf(token[0]);
    if (ascii::isWhitespace(first)) return TOKEN_SPACE;
    if (first == '"') return TOKEN_STRING;
    if (first == '\'' && token.size() > 1) return TOKEN_STRING;
    if (ascii::isDigit(first)) return TOKEN_NUMBER;
    if (ascii::isWordCode(first, extraWordChars)) return TOKEN_WORD;
    return TOKEN_OPERATOR;
}

// Decodes the text between the quotes, or the whole text when it is not
// quoted. A backslash at the end of that range takes the character just past
// it as its escape: the left-out closing character of a quoted text, or none
// (a NUL) for an unquoted one. Octal and hexadecimal escapes read digits only
// inside the range, of any count, and keep the low 8 bits of the number; the
// arithmetic is unsigned and reduced to 8 bits at each step, so a long digit
// run cannot overflow.
std::string TokenScanner::unquoteToken(std::string token) const {
    std::size_t begin = 0;
    std::size_t end = token.size();
    if (token.size() > 1 && (token[0] == '"' || token[0] == '\'')) {
        begin = 1;
        end = token.size() - 1;
    }

    std::string result;
    result.reserve(end - begin);
    std::size_t i = begin;
    while (i < end) {
        const char ch = token[i++];
        if (ch != '\\') {
            result += ch;
            continue;
        }
        if (i >= token.size()) {
            result += '\0';
            break;
        }
        const char escape = token[i++];
        const int simple = simpleEscape(escape);
        if (simple >= 0) {
            result += static_cast<char>(simple);
            continue;
        }
        const bool octal = ascii::isDigit(ascii::codeOf(escape));
        if (!octal && escape != 'x') {
            result += escape;
            continue;
        }
        // An octal number starts with the digit itself, a hexadecimal one
        // with the character after the x.
        const unsigned base = octal ? 8U : 16U;
        std::size_t digitAt = octal ? i - 1 : i;
        unsigned value = 0;
        while (digitAt < end) {
            const int digit = digitValue(token[digitAt]);
            if (digit < 0 || static_cast<unsigned>(digit) >= base) break;
            value = (value * base + static_cast<unsigned>(digit)) & 0xFFU;
            ++digitAt;
        }
        result += ascii::charOf(static_cast<int>(value));
        // The character that ended the number is decoded normally.
        i = digitAt;
    }
    return result;
}

}  // namespace ORVANE_SCANNER_BUILD
}  // namespace orvane
