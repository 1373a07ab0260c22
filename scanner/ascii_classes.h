// The scanner's own character classes, on character codes: a byte value 0-255,
// or -1 for end of input. Only the classic ASCII members count, so a byte of
// 128-255 (and -1) is in no class; nothing here depends on the locale.
#ifndef ORVANE_SCANNER_ASCII_CLASSES_H
#define ORVANE_SCANNER_ASCII_CLASSES_H

#include <string>

namespace orvane {
namespace ascii {

inline bool isDigit(int ch) { return ch >= '0' && ch <= '9'; }

inline bool isLetter(int ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); }

// Space, tab, line feed, vertical tab, form feed, carriage return.
inline bool isWhitespace(int ch) { return ch == ' ' || (ch >= '\t' && ch <= '\r'); }

// The code of a char, taken as its unsigned byte value.
inline int codeOf(char ch) { return static_cast<unsigned char>(ch); }

// The char of a code 0-255, the inverse of codeOf.
inline char charOf(int ch) { return static_cast<char>(static_cast<unsigned char>(ch)); }

inline bool isQuote(int ch) { return ch == '"' || ch == '\''; }

// A letter, a digit, or one of the scanner's extra word characters.
inline bool isWordCode(int ch, const std::string& extraWordChars) {
    if (isLetter(ch) || isDigit(ch)) return true;
    if (ch < 0) return false;
    for (const char extra : extraWordChars) {
        if (codeOf(extra) == ch) return true;
    }
    return false;
}

}  // namespace ascii
}  // namespace orvane

#endif
