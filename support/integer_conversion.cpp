#include "orvane/support/integer_conversion.h"

#include <cstdint>

#include "orvane/support/error.h"

namespace orvane {

namespace {

// The six classic whitespace characters, judged by unsigned byte value.
bool isBlank(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Kept out of the conversion itself, which runs for every number read.
[[noreturn]] void rejectText(const std::string& text) {
    error("stringToInteger: Illegal integer format (" + text + ")");
}

}  // namespace

// The text is taken by value, as the conversion's interface gives it.
int stringToInteger(std::string text) {  // NOLINT(performance-unnecessary-value-param)
    return integerOfText(text);
}

// This reads exactly what a formatted extraction of an int from a string
// stream in the classic locale accepts, followed by trailing whitespace and
// the end of the text, but without building a stream for every number.
int integerOfText(const std::string& text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    const auto at = [&text](std::size_t k) { return static_cast<unsigned char>(text[k]); };

    while (i < n && isBlank(at(i))) ++i;
    bool negative = false;
    if (i < n && (at(i) == '+' || at(i) == '-')) {
        negative = at(i) == '-';
        ++i;
    }
    if (i == n || !isDigit(at(i))) rejectText(text);

    // The magnitude is collected unsigned, and a digit that would take it
    // past the largest legal value marks the text too large instead, so a
    // long run of digits can never overflow.
    const std::uint32_t limit = negative ? 2147483648U : 2147483647U;
    const std::uint32_t limitTens = limit / 10U;
    const std::uint32_t limitUnits = limit % 10U;
    std::uint32_t magnitude = 0;
    bool tooLarge = false;
    for (; i < n && isDigit(at(i)); ++i) {
        const std::uint32_t digit = at(i) - static_cast<std::uint32_t>('0');
        if (magnitude > limitTens || (magnitude == limitTens && digit > limitUnits)) tooLarge = true;
        if (!tooLarge) magnitude = magnitude * 10U + digit;
    }
    while (i < n && isBlank(at(i))) ++i;
    if (tooLarge || i != n) rejectText(text);

    if (!negative) return static_cast<int>(magnitude);
    // -2147483648 has no positive counterpart in an int: negate in 64 bits.
    return static_cast<int>(-static_cast<std::int64_t>(magnitude));
}

}  // namespace orvane
