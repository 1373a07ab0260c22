#include "app/json_printer.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>

#include "app/dictionary_keys.h"
#include "support/out_of_line.h"

namespace orvane {

namespace {

// The text of a tree is gathered here and handed to standard output when
// the buffer is full and once at the end: one inserter call for a whole
// record in place of one for every bracket, comma, key and value. The bytes
// are the same, and the buffer stays this small however large a tree is.
constexpr std::size_t kOutputBufferSize = std::size_t{64} * 1024;
char outputBuffer[kOutputBufferSize];
std::size_t outputLength = 0;

ORVANE_OUT_OF_LINE void writeOutputText() {
    std::cout.write(outputBuffer, static_cast<std::streamsize>(outputLength));
    outputLength = 0;
}

// The first and the last sizeof(Word) bytes of a piece at least that long;
// the two moves overlap where the piece is shorter than two words.
template <typename Word>
void copyHeadAndTail(char* target, const char* bytes, std::size_t size) {
    Word head;
    Word tail;
    std::memcpy(&head, bytes, sizeof head);
    std::memcpy(&tail, bytes + size - sizeof tail, sizeof tail);
    std::memcpy(target, &head, sizeof head);
    std::memcpy(target + size - sizeof tail, &tail, sizeof tail);
}

// Most pieces are keys, numbers and short strings. A piece of up to 16
// bytes is copied here with two fixed-size moves that may overlap (the
// first and the last 8, 4 or 1 bytes of it), in place of a call to memcpy
// that costs more than the copy. Only the piece's own bytes are read and
// written.
void copyShortPiece(char* target, const char* bytes, std::size_t size) {
    if (size >= 8) {
        copyHeadAndTail<std::uint64_t>(target, bytes, size);
    } else if (size >= 4) {
        copyHeadAndTail<std::uint32_t>(target, bytes, size);
    } else if (size > 0) {
        target[0] = bytes[0];
        target[size / 2] = bytes[size / 2];
        target[size - 1] = bytes[size - 1];
    }
}

ORVANE_OUT_OF_LINE void appendLongBytes(const char* bytes, std::size_t size) {
    if (size > kOutputBufferSize - outputLength) {
        writeOutputText();
        // A piece larger than the whole buffer goes out on its own.
        if (size > kOutputBufferSize) {
            std::cout.write(bytes, static_cast<std::streamsize>(size));
            return;
        }
    }
    std::memcpy(outputBuffer + outputLength, bytes, size);
    outputLength += size;
}

// A short piece that fits is copied in the caller; the rest, and a piece
// that meets a full buffer, take the call.
void appendBytes(const char* bytes, std::size_t size) {
    if (size <= 16 && size <= kOutputBufferSize - outputLength) {
        copyShortPiece(outputBuffer + outputLength, bytes, size);
        outputLength += size;
        return;
    }
    appendLongBytes(bytes, size);
}

void appendText(std::string_view piece) { appendBytes(piece.data(), piece.size()); }

void appendCharacter(char c) {
    if (outputLength == kOutputBufferSize) writeOutputText();
    outputBuffer[outputLength++] = c;
}

// Plain decimal, as the stream's integer inserter writes it in the classic
// locale: a minus sign for a negative value, no leading zeros. The
// magnitude is taken unsigned, so the most negative int has one too.
ORVANE_OUT_OF_LINE void appendInteger(int value) {
    char digits[12];
    char* start = digits + sizeof digits;
    unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    // Two digits per division, from a table of "00" to "99".
    static const char kDigitPairs[] =
        "00010203040506070809101112131415161718192021222324"
        "25262728293031323334353637383940414243444546474849"
        "50515253545556575859606162636465666768697071727374"
        "75767778798081828384858687888990919293949596979899";
    while (magnitude >= 100u) {
        const unsigned pair = magnitude % 100u * 2u;
        magnitude /= 100u;
        *--start = kDigitPairs[pair + 1u];
        *--start = kDigitPairs[pair];
    }
    if (magnitude >= 10u) {
        const unsigned pair = magnitude * 2u;
        *--start = kDigitPairs[pair + 1u];
        *--start = kDigitPairs[pair];
    } else {
        *--start = static_cast<char>('0' + magnitude);
    }
    if (value < 0) *--start = '-';
    appendBytes(start, static_cast<std::size_t>(digits + sizeof digits - start));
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
