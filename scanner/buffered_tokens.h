// Tokens found whole in the stream buffer.
//
// Nearly every token of a large input lies complete inside the part of the
// input that the stream buffer holds. There it is found with plain pointer
// arithmetic, built with one string construction and taken with one advance
// of the buffer, instead of character by character through the character
// layer. findBufferedToken, which readToken calls for every token and so is
// defined here inline for it, finds the common cases and leaves every other
// one to the character-by-character scanners; both give the same tokens,
// the same look-ahead and the same stream state, so this is only a shorter
// way to the same place.
//
// What it leaves to the slow path: a stream that is not read directly (see
// readChar), a token that runs into the end of the buffer (a refill or the
// end of input comes next), comments, defined operators, a number with a
// fraction or an exponent, a quoted string whose closing quote follows a
// backslash. The blanks in front of such a token may still be taken here,
// since the slow path would skip them all the same.
#ifndef ORVANE_SCANNER_BUFFERED_TOKENS_H
#define ORVANE_SCANNER_BUFFERED_TOKENS_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "scanner/ascii_classes.h"
#include "scanner/character_layer.h"
#include "scanner/token_scanner.h"

namespace orvane {

namespace buffered_tokens {

inline bool isQuote(int ch) { return ch == '"' || ch == '\''; }

// The first character at or after `start` that is no blank, or `end`.
// Indentation comes in long runs of spaces, which are passed eight at a
// time once a blank is followed by a space; a lone blank between tokens
// costs no more than a test. Comparing a whole word with eight spaces does
// not depend on the byte order.
inline const char* skipBlanks(const char* start, const char* end) {
    constexpr std::uint64_t kEightSpaces = 0x2020202020202020u;
    while (start != end && ascii::isWhitespace(ascii::codeOf(*start))) {
        ++start;
        if (start == end || *start != ' ') continue;
        while (end - start >= 8) {
            std::uint64_t word;
            std::memcpy(&word, start, sizeof word);
            if (word != kEightSpaces) break;
            start += 8;
        }
    }
    return start;
}

// The first character at or after `start` that is no decimal digit, or
// `end`. Numbers are of every length, so a loop that stops at the first
// non-digit mispredicts its exit once per number; where eight characters
// are at hand and the byte order allows, the first non-digit among them is
// found from one word without a branch per character. In a byte b the high
// bit of (b + 0x46) | (b - 0x30) is set exactly when b is below '0' or above
// '9'; carries and borrows run only from a non-digit upwards, so the lowest
// byte marked is the first non-digit.
inline const char* skipDigits(const char* start, const char* end) {
#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    if (end - start >= 8) {
        std::uint64_t word;
        std::memcpy(&word, start, sizeof word);
        const std::uint64_t nonDigits =
            ((word + 0x4646464646464646u) | (word - 0x3030303030303030u)) & 0x8080808080808080u;
        if (nonDigits != 0) return start + __builtin_ctzll(nonDigits) / 8;
        start += 8;
    }
#endif
    while (start != end && ascii::isDigit(ascii::codeOf(*start))) ++start;
    return start;
}

}  // namespace buffered_tokens

// True when `ch`, met where a token starts, is a token of one character by
// the operator rule, with nothing read after it.
inline bool TokenScanner::isLoneCharacterToken(int ch) const {
    if (ch == -1 || !operators.isEmpty()) return false;
    if (whitespaceSkipping && ascii::isWhitespace(ch)) return false;
    if (commentSkipping && ch == '/') return false;
    if (stringScanning && buffered_tokens::isQuote(ch)) return false;
    if (numberScanning && ascii::isDigit(ch)) return false;
    return !isWordCode(ch);
}

inline TokenScanner::BufferedToken TokenScanner::findBufferedToken() const {
    using buffered_tokens::isQuote;
    const BufferedWindow window = bufferedWindow();
    const char* const end = window.end;
    const char* start = window.begin;
    if (whitespaceSkipping) start = buffered_tokens::skipBlanks(start, end);
    const auto takenUpTo = [&window](const char* stop) {
        return static_cast<std::size_t>(stop - window.begin);
    };
    // The blanks are taken, the token is left to the slow path.
    const BufferedToken slowToken{nullptr, 0, takenUpTo(start), false};
    if (start == end) return slowToken;

    const int first = ascii::codeOf(*start);
    const char* stop = start + 1;
    if (stringScanning && isQuote(first)) {
        const void* const found = std::memchr(stop, first, static_cast<std::size_t>(end - stop));
        if (found == nullptr) return slowToken;
        const char* const closing = static_cast<const char*>(found);
        // A backslash may escape the quote; the slow path sorts that out.
        if (closing[-1] == '\\') return slowToken;
        stop = closing + 1;
        return BufferedToken{start, static_cast<std::size_t>(stop - start), takenUpTo(stop), false};
    }
    if (commentSkipping && first == '/') return slowToken;

    // A number or a word ends at the first character that does not belong to
    // it, which is read and given back, as the scanners do.
    if (numberScanning && ascii::isDigit(first)) {
        stop = buffered_tokens::skipDigits(stop, end);
        // A fraction or an exponent goes through the number scanner's states.
        if (stop == end || *stop == '.' || *stop == 'e' || *stop == 'E') return slowToken;
    } else if (isWordCode(first)) {
        while (stop != end && isWordCode(ascii::codeOf(*stop))) ++stop;
        if (stop == end) return slowToken;
    } else {
        if (!operators.isEmpty()) return slowToken;
        return BufferedToken{start, 1, takenUpTo(stop), false};
    }
    return BufferedToken{start, static_cast<std::size_t>(stop - start), takenUpTo(stop + 1), true};
}

}  // namespace orvane

#endif
