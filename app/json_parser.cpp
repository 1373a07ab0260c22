#include "app/json_parser.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "orvane/support/error.h"
#include "orvane/support/integer_conversion.h"
#include "orvane/support/internal/byte_tricks.h"
#include "orvane/support/internal/out_of_line.h"

namespace orvane {

namespace {

// Whether a token is the given text. Two views compare the sizes first and
// the bytes inline, where a comparison with a plain character string would
// measure the text and call the library for every token.
bool isToken(std::string_view token, std::string_view text) { return token == text; }

// A token of one character, as readToken would have returned it. Appending
// to an empty string stays inline, where the count-and-fill constructor is
// a library call.
std::string oneCharacter(int character) {
    std::string text;
    text += static_cast<char>(static_cast<unsigned char>(character));
    return text;
}

constexpr const char* kNotRecognized = "JSON element type passed to parseJSON not recognized.";
constexpr const char* kArrayNeedsCommas = "Oops!  Commas need to separate elements in a JSON array.";
constexpr const char* kDictionaryNeedsCommas = "Oops!  JSON dictionary entries should be comma-delimited.";
constexpr const char* kNeedsColon = "Keys and values should be colon-separated.";
constexpr const char* kNestedTooDeeply = "JSON elements are nested too deeply.";

// A token of nine digits or fewer can be neither malformed nor too large
// for an int, so it is read right here, from a view with sixteen bytes
// readable at its start (as the scanner's views have).
bool readShortInteger(std::string_view token, int& value) {
    if (token.size() > 9 || token.empty()) return false;
#if ORVANE_BYTES_LITTLE_ENDIAN
    // Numbers come with every count of digits, and a loop that stops at the
    // last one mispredicts its exit once a number: the last eight
    // characters or fewer are read as one word and checked and converted in
    // it; only the first of nine is taken apart.
    const std::size_t size = token.size();
    const std::size_t head = size == 9 ? 1 : 0;
    const char* const text = token.data();
    const int first = head == 1 ? text[0] - '0' : 0;
    if (first < 0 || first > 9) return false;
    // The characters past the token are moved out, above; digit zeros come
    // in below it.
    const unsigned shift = static_cast<unsigned>(8 - (size - head)) * 8u;
    const std::uint64_t word = bytes::loadWord(text + head) << shift;
    const std::uint64_t filled = word | (bytes::eightOf('0') & ~(~std::uint64_t{0} << shift));
    if (bytes::nonDigitBytes(filled) != 0) return false;
    std::uint64_t digits = filled & 0x0F0F0F0F0F0F0F0Fu;
    digits = (digits * 2561u) >> 8 & 0x00FF00FF00FF00FFu;
    digits = (digits * 6553601u) >> 16 & 0x0000FFFF0000FFFFu;
    digits = (digits * 42949672960001u) >> 32;
    value = first * 100000000 + static_cast<int>(digits);
    return true;
#else
    int digits = 0;
    for (const char c : token) {
        if (c < '0' || c > '9') return false;
        digits = digits * 10 + (c - '0');
    }
    value = digits;
    return true;
#endif
}

// The level that an array or a dictionary opened inside `enclosingLevels`
// open ones would take, if the bound allows it.
ORVANE_OUT_OF_LINE int openNestedLevel(int enclosingLevels) {
    if (enclosingLevels >= kMaxJSONNestingDepth) error(kNestedTooDeeply);
    return enclosingLevels + 1;
}

// What follows an array's "[" or a dictionary's "{", or one of its members.
enum class NextMember { closes, follows, missingComma };

// Reads the token after an array's "[" or a dictionary's "{", or after one
// of its members, and tells whether it is `closing`. If it is not, a member
// follows: before the first member the token is that member's first token
// and goes back to the scanner; after a member it must be the comma, which
// is dropped. The token lives and dies here, so the caller raises the
// missing comma's error with nothing of its own to clean up. Punctuation
// comes from the scanner as a character, without a string.
ORVANE_OUT_OF_LINE NextMember readNextMember(TokenScanner& scanner, bool hasMember, char closing) {
    int character;
    std::string token = scanner.readTokenOrCharacter(character);
    if (character == closing) return NextMember::closes;
    if (hasMember) return character == ',' ? NextMember::follows : NextMember::missingComma;
    scanner.pushBackToken(character < 0 ? std::move(token) : oneCharacter(character));
    return NextMember::follows;
}

bool containerCloses(TokenScanner& scanner, bool hasMember, char closing, const char* missingComma) {
    const NextMember next = readNextMember(scanner, hasMember, closing);
    if (next == NextMember::missingComma) error(missingComma);
    return next == NextMember::closes;
}

ORVANE_OUT_OF_LINE void appendMember(JSONArrayMembers& members, JSONElement* member) { members.add(member); }

// A repeated key keeps its last value; the one it replaces belongs to no
// tree any more and is freed here, and so is the node its key was read into.
ORVANE_OUT_OF_LINE void putEntry(JSONDictionaryEntries& entries, OpenContainers::KeyNode*& keyNode,
                                 JSONElement* value) {
    JSONElement* replaced = map_internal::MapAccess::exchangeNode(entries, keyNode, value);
    if (keyNode != nullptr) {
        delete keyNode;
        keyNode = nullptr;
    }
    if (replaced != nullptr) disposeJSON(replaced);
}

// Element records are made once their payload is complete, so an error on
// the way has no record to free.
ORVANE_OUT_OF_LINE JSONElement* newIntegerElement(int value) {
    JSONElement* element = new JSONElement;
    element->type = JSONInteger;
    element->integerValue = value;
    return element;
}

ORVANE_OUT_OF_LINE JSONElement* newBooleanElement(bool value) {
    JSONElement* element = new JSONElement;
    element->type = JSONBoolean;
    element->booleanValue = value;
    return element;
}

// The token, quotes and all, becomes the string.
ORVANE_OUT_OF_LINE JSONElement* newStringElement(TokenScanner& scanner, std::string_view token) {
    std::unique_ptr<JSONElement> element(new JSONElement);
    element->type = JSONString;
    element->stringValue = newStringValue(scanner.keepTokenText(token));
    return element.release();
}

// What tells an array from a dictionary where the two are read alike: the
// token that closes it, the message for a missing comma, and the element
// that holds it.
template <typename Container>
struct ContainerKind;

template <>
struct ContainerKind<JSONArrayMembers> {
    static constexpr char kClosing = ']';
    static constexpr const char* kMissingComma = kArrayNeedsCommas;
    static void hold(JSONElement& element, JSONArrayMembers* members) {
        element.type = JSONArray;
        element.arrayValue = members;
    }
};

template <>
struct ContainerKind<JSONDictionaryEntries> {
    static constexpr char kClosing = '}';
    static constexpr const char* kMissingComma = kDictionaryNeedsCommas;
    static void hold(JSONElement& element, JSONDictionaryEntries* entries) {
        element.type = JSONDictionary;
        element.dictionaryValue = entries;
    }
};

// How an element begins, read from its first token: a complete scalar
// element, the opening of an array or a dictionary, the end of input, or a
// token that begins no element. Plain data, so that the caller holds
// nothing to clean up when it raises the error.
struct ElementStart {
    enum Kind { scalar, numberToConvert, array, dictionary, endOfInput, unrecognized } kind;
    JSONElement* element;
};

}  // namespace

class JSONReader::Descent {
public:
    // One element, inside `enclosingLevels` open arrays and dictionaries. The
    // frame holds nothing to clean up: an error raised here or below passes
    // it.
    static JSONElement* parseElement(JSONReader& reader, int enclosingLevels) {
        const ElementStart start = readElementStart(reader);
        switch (start.kind) {
            case ElementStart::scalar:
                return start.element;
            case ElementStart::numberToConvert:
                return newConvertedIntegerElement(reader);
            case ElementStart::endOfInput:
                return nullptr;
            case ElementStart::array:
                return readContainerElementAt<JSONArrayMembers>(reader, enclosingLevels);
            case ElementStart::dictionary:
                return readContainerElementAt<JSONDictionaryEntries>(reader, enclosingLevels);
            case ElementStart::unrecognized:
                break;
        }
        error(kNotRecognized);
    }

    // The outermost level of a value, with the one guard that frees what an
    // error leaves open: `Read` reads the container at level 1 and makes of
    // it what is handed on.
    template <typename Result, Result* (*Read)(JSONReader&, int)>
    ORVANE_OUT_OF_LINE static Result* readOutermost(JSONReader& reader) {
        AbandonedOnError guard(reader.open);
        return Read(reader, 1);
    }

    // The rest of an array or a dictionary after its opening token, at
    // `level`, handed on bare.
    template <typename Container>
    ORVANE_OUT_OF_LINE static Container* readBareContainer(JSONReader& reader, int level) {
        Container* const container = reader.open.open<Container>();
        readMembers(reader, *container, level);
        reader.open.closeInnermost();
        return container;
    }

private:
    // An array or a dictionary element opened inside `enclosingLevels` open
    // ones; at the outermost level under the guard.
    template <typename Container>
    static JSONElement* readContainerElementAt(JSONReader& reader, int enclosingLevels) {
        const int level = openNestedLevel(enclosingLevels);
        return enclosingLevels == 0 ? readOutermost<JSONElement, readContainerElement<Container>>(reader)
                                    : readContainerElement<Container>(reader, level);
    }

    // An array or a dictionary element at `level`. Its container stays open
    // until its record is made, so that memory running out for the record
    // still frees the container.
    template <typename Container>
    ORVANE_OUT_OF_LINE static JSONElement* readContainerElement(JSONReader& reader, int level) {
        Container* const container = reader.open.open<Container>();
        readMembers(reader, *container, level);
        JSONElement* element = new JSONElement;
        ContainerKind<Container>::hold(*element, container);
        reader.open.closeInnermost();
        return element;
    }

    // The members of an array or the entries of a dictionary, at `level`,
    // opened innermost, up to its closing token.
    template <typename Container>
    static void readMembers(JSONReader& reader, Container& container, int level) {
        bool hasMember = false;
        while (!containerCloses(reader.scanner, hasMember, ContainerKind<Container>::kClosing,
                                ContainerKind<Container>::kMissingComma)) {
            readMember(reader, container, level);
            hasMember = true;
        }
    }

    // At end of input a member comes back null and is kept all the same; the
    // next token then fails the comma test.
    static void readMember(JSONReader& reader, JSONArrayMembers& members, int level) {
        appendMember(members, parseElement(reader, level));
    }

    static void readMember(JSONReader& reader, JSONDictionaryEntries& entries, int level) {
        readKeyAndColon(reader);
        JSONElement* value = parseElement(reader, level);
        putEntry(entries, reader.open.innermostKeyNode(), value);
    }

    // The key of a dictionary entry, and the colon after it. Any one token is
    // a key, taken as written: a quoted key keeps its quotes, and a word, a
    // number or a punctuation mark will do. The scanner builds the key's text
    // right in the map node that it is to stay in, which the innermost
    // dictionary's slot holds until the entry is put.
    ORVANE_OUT_OF_LINE static void readKeyAndColon(JSONReader& reader) {
        TokenScanner& scanner = reader.scanner;
        int character;
        OpenContainers::KeyNode*& keyNode = reader.open.innermostKeyNode();
        keyNode = new OpenContainers::KeyNode(
            OpenContainers::KeyNode::KeyMadeInPlace(),
            [&scanner, &character] { return scanner.readTokenOrCharacter(character); });
        if (character >= 0) keyNode->key = oneCharacter(character);
        static_cast<void>(scanner.readTokenOrCharacter(character));
        if (character != ':') error(kNeedsColon);
    }

    // The token lives and dies here, before any error is raised. A token of
    // one character comes as that character: a bracket, a brace, a digit, or
    // one that begins no element.
    ORVANE_OUT_OF_LINE static ElementStart readElementStart(JSONReader& reader) {
        int character;
        // Most tokens are only looked at: they come as a view, and only a
        // string is made into one.
        const std::string_view token = reader.scanner.readTokenView(character);
        if (character >= 0) {
            if (character >= '0' && character <= '9')
                return {ElementStart::scalar, newIntegerElement(character - '0')};
            if (character == '[') return {ElementStart::array, nullptr};
            if (character == '{') return {ElementStart::dictionary, nullptr};
            return {ElementStart::unrecognized, nullptr};
        }
        if (token.empty()) return {ElementStart::endOfInput, nullptr};
        const char first = token[0];
        if (first >= '0' && first <= '9') {
            int value;
            if (readShortInteger(token, value)) return {ElementStart::scalar, newIntegerElement(value)};
            reader.numberText.assign(token.data(), token.size());
            return {ElementStart::numberToConvert, nullptr};
        }
        if (isToken(token, "true")) return {ElementStart::scalar, newBooleanElement(true)};
        if (isToken(token, "false")) return {ElementStart::scalar, newBooleanElement(false)};
        if (first == '"') return {ElementStart::scalar, newStringElement(reader.scanner, token)};
        return {ElementStart::unrecognized, nullptr};
    }

    // Every number token that readShortInteger leaves goes through the
    // library's conversion, with its checks and its message.
    ORVANE_OUT_OF_LINE static JSONElement* newConvertedIntegerElement(JSONReader& reader) {
        return newIntegerElement(integerOfText(reader.numberText));
    }
};

void configureScannerForJSON(TokenScanner& scanner) {
    scanner.enableWhitespaceSkipping();
    scanner.enableNumberScanning();
    scanner.enableStringScanning();
}

JSONElement* JSONReader::read() { return Descent::parseElement(*this, 0); }

JSONArrayMembers* JSONReader::readArray() {
    return Descent::readOutermost<JSONArrayMembers, Descent::readBareContainer<JSONArrayMembers>>(*this);
}

JSONDictionaryEntries* JSONReader::readDictionary() {
    return Descent::readOutermost<JSONDictionaryEntries, Descent::readBareContainer<JSONDictionaryEntries>>(
        *this);
}

JSONElement* parseJSON(TokenScanner& scanner) { return JSONReader(scanner).read(); }

JSONArrayMembers* parseJSONArray(TokenScanner& scanner) { return JSONReader(scanner).readArray(); }

JSONDictionaryEntries* parseJSONDictionary(TokenScanner& scanner) {
    return JSONReader(scanner).readDictionary();
}

}  // namespace orvane
