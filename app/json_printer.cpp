#include "app/json_printer.h"

#include <cstddef>
#include <iostream>
#include <string>
#include <string_view>

#include "app/dictionary_keys.h"
#include "app/out_of_line.h"

namespace orvane {

namespace {

// The text of a tree is gathered here and handed to standard output in
// pieces of this size or more, and the rest in one piece at the end: one
// inserter call for a whole record in place of one for every bracket,
// comma, key and value. The bytes are the same; the piece size keeps the
// buffer small however large a tree is.
constexpr std::size_t kOutputPieceSize = 64 * 1024;

// Kept from one tree to the next, so its storage is allocated once.
std::string& outputText() {
    static std::string text;
    return text;
}

ORVANE_OUT_OF_LINE void writeOutputText() {
    std::string& text = outputText();
    std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
    text.clear();
}

ORVANE_OUT_OF_LINE void appendText(std::string_view piece) {
    std::string& text = outputText();
    text += piece;
    if (text.size() >= kOutputPieceSize) writeOutputText();
}

void appendCharacter(char c) { outputText() += c; }

// Plain decimal, as the stream's integer inserter writes it in the classic
// locale: a minus sign for a negative value, no leading zeros. The
// magnitude is taken unsigned, so the most negative int has one too.
ORVANE_OUT_OF_LINE void appendInteger(int value) {
    char digits[12];
    char* start = digits + sizeof digits;
    unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    // Two digits per division, from a table of "00" to "99".
    static const char kDigitPairs[] =
        "0001020304050607080910111213141516171819202122232425262728293031323334353637383940414243444546474849"
        "505152535455565758596061626364656667686970717273747576777879808182838485868788899091929394959697989"
        "9";
    while (magnitude >= 100u) {
        const unsigned pair = magnitude % 100u * 2u;
        magnitude /= 100u;
        *--start = kDigitPairs[pair + 1u];
        *--start = kDigitPairs[pair];
    }
    if (magnitude >= 10u) {
        *--start = kDigitPairs[magnitude * 2u + 1u];
        *--start = kDigitPairs[magnitude * 2u];
    } else {
        *--start = static_cast<char>('0' + magnitude);
    }
    if (value < 0) *--start = '-';
    std::string& text = outputText();
    text.append(start, static_cast<std::size_t>(digits + sizeof digits - start));
    if (text.size() >= kOutputPieceSize) writeOutputText();
}

void appendElement(const JSONElement* element);

void appendArray(const JSONArrayMembers* members) {
    appendCharacter('[');
    for (int i = 0; i < members->size(); ++i) {
        if (i > 0) appendCharacter(',');
        appendElement(members->get(i));
    }
    appendCharacter(']');
}

void appendDictionary(const JSONDictionaryEntries* entries) {
    appendCharacter('{');
    bool first = true;
    for (DictionaryKeys keys(*entries); !keys.atEnd(); keys.advance()) {
        if (!first) appendCharacter(',');
        appendText(keys.key());
        appendCharacter(':');
        appendElement(keys.value());
        first = false;
    }
    appendCharacter('}');
}

void appendElement(const JSONElement* element) {
    switch (element->type) {
        case JSONInteger:
            appendInteger(element->integerValue);
            break;
        case JSONString:
            // The token as read, quotes and backslashes included.
            appendText(*element->stringValue);
            break;
        case JSONBoolean:
            appendText(element->booleanValue ? "true" : "false");
            break;
        case JSONArray:
            appendArray(element->arrayValue);
            break;
        case JSONDictionary:
            appendDictionary(element->dictionaryValue);
            break;
    }
}

}  // namespace

void printJSON(const JSONElement* element) {
    appendElement(element);
    writeOutputText();
}

void printJSONArray(const JSONArrayMembers* members) {
    appendArray(members);
    writeOutputText();
}

void printJSONDictionary(const JSONDictionaryEntries* entries) {
    appendDictionary(entries);
    writeOutputText();
}

}  // namespace orvane
