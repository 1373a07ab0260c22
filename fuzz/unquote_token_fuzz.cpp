// unquoteToken on arbitrary text, against a plain reference written
// straight from the rules: the decoded range (the whole text, or the text
// less its first and last character when it opens with a quote), escapes
// decoded one by one, octal and hexadecimal numbers of any length kept to
// their low 8 bits, and a backslash at the end of the range taking the
// character just past it, or NUL when there is none.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "scanner/token_scanner.h"
#include "support/error.h"

namespace {

// The value of a digit character in bases up to 36, or 99 for none.
unsigned digitValue(char ch) {
    if (ch >= '0' && ch <= '9') return static_cast<unsigned>(ch - '0');
    if (ch >= 'a' && ch <= 'z') return static_cast<unsigned>(ch - 'a') + 10U;
    if (ch >= 'A' && ch <= 'Z') return static_cast<unsigned>(ch - 'A') + 10U;
    return 99;
}

char simpleEscape(char ch) {
    switch (ch) {
        case 'a':
            return '\a';
        case 'b':
            return '\b';
        case 'f':
            return '\f';
        case 'n':
            return '\n';
        case 'r':
            return '\r';
        case 't':
            return '\t';
        case 'v':
            return '\v';
        default:
            return ch;
    }
}

std::string referenceUnquote(const std::string& token) {
    std::size_t begin = 0;
    std::size_t end = token.size();
    if (token.size() > 1 && (token[0] == '"' || token[0] == '\'')) {
        begin = 1;
        end = token.size() - 1;
    }
    std::string result;
    std::size_t i = begin;
    while (i < end) {
        const char ch = token[i++];
        if (ch != '\\') {
            result += ch;
            continue;
        }
        // The escaped character may lie just past the range.
        const char escaped = i < token.size() ? token[i] : '\0';
        ++i;
        const bool octal = escaped >= '0' && escaped <= '9';
        if (!octal && escaped != 'x') {
            result += simpleEscape(escaped);
            continue;
        }
        const unsigned base = octal ? 8U : 16U;
        if (octal) --i;  // the first digit is part of the number
        unsigned number = 0;
        while (i < end && digitValue(token[i]) < base) {
            number = (number * base + digitValue(token[i])) & 0xFFFFU;
            ++i;
        }
        result += static_cast<char>(static_cast<unsigned char>(number & 0xFFU));
    }
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    orvane::throwErrors = true;
    const std::string token(reinterpret_cast<const char*>(data), size);
    const orvane::TokenScanner scanner;
    std::string decoded;
    try {
        decoded = scanner.unquoteToken(token);
    } catch (const orvane::ErrorException& e) {
        orvane::fuzzCheck(false, [&] { return "unquoteToken raised " + orvane::visible(e.getMessage()); });
    }
    const std::string expected = referenceUnquote(token);
    orvane::fuzzCheck(decoded == expected, [&] {
        return "unquoteToken of " + orvane::visible(token) + " gives " + orvane::visible(decoded) +
               ", expected " + orvane::visible(expected);
    });
    return 0;
}
