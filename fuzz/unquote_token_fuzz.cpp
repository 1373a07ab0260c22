// unquoteToken against tokens built together with their decoded text.
//
// The input's bytes choose a quoting and then, piece by piece, rows of the
// escape table below; each row gives the text it writes into the token and
// the bytes that text decodes to, so the expected result is put together
// from the table as the token is, and nothing is decoded twice. A number
// escape is followed only by a piece that cannot continue it. The token may
// end with a backslash at the end of its decoded range, which takes the
// character just past the range. Besides, the whole input as a token must
// decode without an error.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "orvane/scanner/token_scanner.h"
#include "orvane/support/error.h"

namespace {

using orvane::FuzzInput;

// The escapes with a fixed meaning: the character after the backslash and
// the byte it stands for.
struct SimpleEscape {
    char written;
    char decoded;
};

const SimpleEscape kSimpleEscapes[] = {
    {'"', '"'},  {'\'', '\''}, {'\\', '\\'}, {'a', '\a'}, {'b', '\b'},
    {'f', '\f'}, {'n', '\n'},  {'r', '\r'},  {'t', '\t'}, {'v', '\v'},
};

const char* const kOctalDigits = "01234567";
const char* const kHexDigits = "0123456789abcdefABCDEF";

bool isOneOf(char ch, const char* set) {
    for (; *set != '\0'; ++set) {
        if (*set == ch) return true;
    }
    return false;
}

const SimpleEscape* simpleEscapeFor(char written) {
    for (const SimpleEscape& escape : kSimpleEscapes) {
        if (escape.written == written) return &escape;
    }
    return nullptr;
}

// A piece of the token: its text, what it decodes to, and the characters
// that must not come right after it (the digits that would continue its
// number), if any.
struct Piece {
    std::string text;
    std::string decoded;
    const char* notFollowedBy = "";
};

// A run of digits from `digits` in base `base` (up to a dozen, more than a
// byte holds), and the byte they make: the low 8 bits of the number.
Piece numberPiece(FuzzInput& input, const std::string& opening, const char* digits, unsigned base) {
    Piece piece{opening, "", digits};
    const std::size_t count = std::string(digits).size();
    const int length = input.takeByte() % 12 + (opening == "\\" ? 1 : 0);
    std::uint64_t value = 0;
    for (int i = 0; i < length; ++i) {
        const char digit = digits[input.takeByte() % count];
        piece.text += digit;
        const unsigned digitValue = digit <= '9' ? static_cast<unsigned>(digit - '0')
                                                 : static_cast<unsigned>((digit | 0x20) - 'a') + 10U;
        value = value * base + digitValue;
    }
    piece.decoded = std::string(1, static_cast<char>(value & 0xFFU));
    return piece;
}

// One row of the escape table, chosen and filled in by the input.
Piece nextPiece(FuzzInput& input) {
    const std::uint8_t row = input.takeByte() % 7;
    switch (row) {
        case 0:
        case 1: {
            // A character other than a backslash stands for itself.
            char ch = static_cast<char>(input.takeByte());
            if (ch == '\\') ch = '/';
            return Piece{std::string(1, ch), std::string(1, ch)};
        }
        case 2: {
            const SimpleEscape& escape = kSimpleEscapes[input.takeByte() % std::size(kSimpleEscapes)];
            return Piece{std::string{'\\', escape.written}, std::string(1, escape.decoded)};
        }
        case 3: {
            // Any other character after a backslash stands for itself.
            char ch = static_cast<char>(input.takeByte());
            if (simpleEscapeFor(ch) != nullptr || (ch >= '0' && ch <= '9') || ch == 'x') ch = 'z';
            return Piece{std::string{'\\', ch}, std::string(1, ch)};
        }
        case 4:
            // A backslash and a decimal digit open an octal number.
            return numberPiece(input, "\\", kOctalDigits, 8);
        case 5:
            // \x, then hexadecimal digits: none at all make a NUL.
            return numberPiece(input, "\\x", kHexDigits, 16);
        default: {
            // 8 and 9 are no octal digits: the number is empty, a NUL, and
            // the digit is then read as itself.
            const char digit = input.takeByte() % 2 == 0 ? '8' : '9';
            return Piece{std::string{'\\', digit}, std::string{'\0', digit}};
        }
    }
}

// What a backslash at the end of the decoded range gives, with `past` the
// character just past the range (the left-out closing character) or none.
std::string lastBackslash(bool quoted, char past) {
    if (!quoted) return std::string(1, '\0');
    if (const SimpleEscape* escape = simpleEscapeFor(past)) return std::string(1, escape->decoded);
    // A number would need digits inside the range: there are none.
    if ((past >= '0' && past <= '9') || past == 'x') return std::string(1, '\0');
    return std::string(1, past);
}

void checkDecodes(const std::string& token, const std::string& expected) {
    const orvane::TokenScanner scanner;
    std::string decoded;
    try {
        decoded = scanner.unquoteToken(token);
    } catch (const orvane::ErrorException& e) {
        orvane::fuzzCheck(false, [&] { return "unquoteToken raised " + orvane::visible(e.getMessage()); });
    }
    orvane::fuzzCheck(decoded == expected, [&] {
        return "unquoteToken of " + orvane::visible(token) + " gives " + orvane::visible(decoded) +
               ", expected " + orvane::visible(expected);
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    orvane::throwErrors = true;
    {
        const std::string anyText(reinterpret_cast<const char*>(data), size);
        try {
            static_cast<void>(orvane::TokenScanner().unquoteToken(anyText));
        } catch (const orvane::ErrorException& e) {
            orvane::fuzzCheck(false,
                              [&] { return "unquoteToken raised " + orvane::visible(e.getMessage()); });
        }
    }

    FuzzInput input(data, size);
    const std::uint8_t form = input.takeByte();
    // Unquoted, in double or single quotes, or opened by a double quote and
    // closed by any character, which is left out all the same.
    const int quoting = form % 4;
    const bool quoted = quoting != 0;
    const bool endsWithBackslash = (form & 4) != 0;
    const char closing = quoting == 1 ? '"' : quoting == 2 ? '\'' : static_cast<char>(input.takeByte());

    std::string range;
    std::string expected;
    const char* notFollowedBy = "";
    while (!input.empty()) {
        const Piece piece = nextPiece(input);
        if (isOneOf(piece.text[0], notFollowedBy)) continue;
        // An unquoted text that opens with a quote would be taken for a
        // quoted one.
        if (!quoted && range.empty() && (piece.text[0] == '"' || piece.text[0] == '\'')) continue;
        range += piece.text;
        expected += piece.decoded;
        notFollowedBy = piece.notFollowedBy;
    }
    if (endsWithBackslash) {
        range += '\\';
        expected += lastBackslash(quoted, closing);
    }

    checkDecodes(quoted ? (quoting == 2 ? "'" : "\"") + range + closing : range, expected);
    return 0;
}
