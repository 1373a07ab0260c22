#include "app/json_parser.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/dictionary_keys.h"
#include "orvane/support/error.h"
#include "orvane/support/integer_conversion.h"
#include "orvane/support/internal/out_of_line.h"

namespace orvane {

namespace {

// Whether a token is the given text. A string_view compares the sizes first
// and the bytes inline, where a comparison with a plain character string
// would measure the text and call the library for every token.
bool isToken(const std::string& token, std::string_view text) { return std::string_view(token) == text; }

// A token of one character, as readToken would have returned it. Appending
// to an empty string stays inline, where the count-and-fill constructor is
// a library call.
std::string oneCharacter(int character) {
    std::string text;
    text += static_cast<char>(static_cast<unsigned char>(character));
    return text;
}

const char* const kNotRecognized = "JSON element type passed to parseJSON not recognized.";
const char* const kArrayNeedsCommas = "Oops!  Commas need to separate elements in a JSON array.";
const char* const kDictionaryNeedsCommas = "Oops!  JSON dictionary entries should be comma-delimited.";
const char* const kNeedsColon = "Keys and values should be colon-separated.";
const char* const kNestedTooDeeply = "JSON elements are nested too deeply.";

// Members collected so far. The only null among them is the one that the end
// of input leaves where a member was due, and an error always follows it.
ORVANE_OUT_OF_LINE void disposeCollectedMembers(JSONArrayMembers& members) {
    for (int i = 0; i < members.size(); ++i) {
        JSONElement* member = members.get(i);
        if (member != nullptr) disposeJSON(member);
    }
}

ORVANE_OUT_OF_LINE void disposeCollectedMembers(JSONDictionaryEntries& entries) {
    for (DictionaryKeys keys(entries); !keys.atEnd(); keys.advance()) {
        JSONElement* value = keys.value();
        if (value != nullptr) disposeJSON(value);
    }
}

// The arrays and dictionaries of the value being read that are still open,
// outermost first, each with what it has collected so far, and for a
// dictionary the key whose value is being read. They are kept here and not
// in the frames of the recursion, so that an error that breaks the reading
// off runs no clean-up in the frames it passes on its way to the driver: a
// clean-up costs the unwinder a stop and a fresh start, once per nesting
// level. One guard, where the outermost container was opened, frees them
// all, innermost first. The slots stay for the next value.
class OpenContainers {
public:
    using KeyNode = map_internal::MapNode<std::string, JSONElement*>;

    OpenContainers() = default;
    OpenContainers(const OpenContainers&) = delete;
    OpenContainers& operator=(const OpenContainers&) = delete;

    JSONArrayMembers* openArray() {
        Slot& slot = nextSlot();
        slot.members = new JSONArrayMembers;
        slot.entries = nullptr;
        ++depth;
        return slot.members;
    }

    JSONDictionaryEntries* openDictionary() {
        Slot& slot = nextSlot();
        slot.members = nullptr;
        slot.entries = new JSONDictionaryEntries;
        ++depth;
        return slot.entries;
    }

    // The node of the innermost dictionary's key, made with the key before
    // it goes into the map; valid until a container is opened.
    KeyNode*& innermostKeyNode() { return slots[depth - 1].keyNode; }

    // The innermost container is complete and is handed on.
    void closeInnermost() { --depth; }

    std::size_t openCount() const { return depth; }

    // Frees the containers opened after the first `kept`, and all they hold.
    ORVANE_OUT_OF_LINE void abandonDownTo(std::size_t kept) {
        while (depth > kept) {
            Slot& slot = slots[--depth];
            if (slot.members != nullptr) {
                disposeCollectedMembers(*slot.members);
                delete slot.members;
            } else {
                disposeCollectedMembers(*slot.entries);
                delete slot.entries;
                delete slot.keyNode;
                slot.keyNode = nullptr;
            }
        }
    }

private:
    struct Slot {
        JSONArrayMembers* members = nullptr;
        JSONDictionaryEntries* entries = nullptr;
        // A key read, not yet put into its dictionary.
        KeyNode* keyNode = nullptr;
    };

    // Made before the container, so that a container is never left out when
    // memory runs out.
    Slot& nextSlot() {
        if (depth == slots.size()) slots.emplace_back();
        return slots[depth];
    }

    std::vector<Slot> slots;
    std::size_t depth = 0;
};

thread_local OpenContainers openContainers;

// Where the outermost container of a value is opened: if an error breaks the
// reading off, what was opened from here on is freed on the way out.
class AbandonedOnError {
public:
    AbandonedOnError() : kept(openContainers.openCount()) {}
    ~AbandonedOnError() { openContainers.abandonDownTo(kept); }
    AbandonedOnError(const AbandonedOnError&) = delete;
    AbandonedOnError& operator=(const AbandonedOnError&) = delete;

private:
    std::size_t kept;
};

// A number token of more than nine digits, or one that is not all digits,
// is kept here while the library's conversion checks it and perhaps raises
// its error, so that the error finds no token to clean up in the parser's
// frames.
thread_local std::string numberTextToConvert;

// A token of nine digits or fewer can be neither malformed nor too large
// for an int, so it is read right here.
bool readShortInteger(const std::string& token, int& value) {
    if (token.size() > 9) return false;
#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // Numbers come with every count of digits, and a loop that stops at the
    // last one mispredicts its exit once a number. Where the token's storage
    // holds 16 bytes (a short string's own buffer does, in every usual
    // library), its last eight characters or fewer are read as one word and
    // checked and converted in it; only the first of nine is taken apart.
    if (token.capacity() >= 15 && !token.empty()) {
        const std::size_t size = token.size();
        const std::size_t head = size == 9 ? 1 : 0;
        const char* const text = token.data();
        const int first = head == 1 ? text[0] - '0' : 0;
        if (first < 0 || first > 9) return false;
        std::uint64_t word;
        std::memcpy(&word, text + head, sizeof word);
        // The characters past the token are moved out, above; digit zeros
        // come in below it.
        const unsigned shift = static_cast<unsigned>(8 - (size - head)) * 8u;
        word <<= shift;
        const std::uint64_t filled = word | (0x3030303030303030u & ~(~std::uint64_t{0} << shift));
        // A byte's high bit marks it below '0' or above '9'; carries run only
        // upwards from a byte that is no digit (see the scanner's digit runs).
        if ((((filled + 0x4646464646464646u) | (filled - 0x3030303030303030u)) & 0x8080808080808080u) != 0)
            return false;
        std::uint64_t digits = filled & 0x0F0F0F0F0F0F0F0Fu;
        digits = (digits * 2561u) >> 8 & 0x00FF00FF00FF00FFu;
        digits = (digits * 6553601u) >> 16 & 0x0000FFFF0000FFFFu;
        digits = (digits * 42949672960001u) >> 32;
        value = first * 100000000 + static_cast<int>(digits);
        return true;
    }
#endif
    int digits = 0;
    for (const char c : token) {
        if (c < '0' || c > '9') return false;
        digits = digits * 10 + (c - '0');
    }
    value = digits;
    return true;
}

// Every other number token goes through the library's conversion, with its
// checks and its message.
ORVANE_OUT_OF_LINE JSONElement* newConvertedIntegerElement();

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

// The key of a dictionary entry, and the colon after it. Any one token is a
// key, taken as written: a quoted key keeps its quotes, and a word, a number
// or a punctuation mark will do. The scanner builds the key's text right in
// the map node that it is to stay in, which the innermost dictionary's slot
// holds until the entry is put.
ORVANE_OUT_OF_LINE void readKeyAndColon(TokenScanner& scanner) {
    int character;
    OpenContainers::KeyNode*& keyNode = openContainers.innermostKeyNode();
    keyNode = new OpenContainers::KeyNode(OpenContainers::KeyNode::KeyMadeInPlace(), [&scanner, &character] {
        return scanner.readTokenOrCharacter(character);
    });
    if (character >= 0) keyNode->key = oneCharacter(character);
    static_cast<void>(scanner.readTokenOrCharacter(character));
    if (character != ':') error(kNeedsColon);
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

JSONElement* newConvertedIntegerElement() { return newIntegerElement(integerOfText(numberTextToConvert)); }

ORVANE_OUT_OF_LINE JSONElement* newBooleanElement(bool value) {
    JSONElement* element = new JSONElement;
    element->type = JSONBoolean;
    element->booleanValue = value;
    return element;
}

// The token, quotes and all, becomes the string.
ORVANE_OUT_OF_LINE JSONElement* newStringElement(std::string& token) {
    std::unique_ptr<JSONElement> element(new JSONElement);
    element->type = JSONString;
    element->stringValue = newStringValue(std::move(token));
    return element.release();
}

JSONElement* parseElement(TokenScanner& scanner, int enclosingLevels);

// The rest of an array after its "[", at `level`, opened innermost. At end
// of input a member comes back null and is kept all the same; the next token
// then fails the comma test.
void readArrayMembers(TokenScanner& scanner, JSONArrayMembers& members, int level) {
    bool hasMember = false;
    while (!containerCloses(scanner, hasMember, ']', kArrayNeedsCommas)) {
        appendMember(members, parseElement(scanner, level));
        hasMember = true;
    }
}

// The rest of a dictionary after its "{", at `level`, opened innermost.
void readDictionaryEntries(TokenScanner& scanner, JSONDictionaryEntries& entries, int level) {
    bool hasEntry = false;
    while (!containerCloses(scanner, hasEntry, '}', kDictionaryNeedsCommas)) {
        readKeyAndColon(scanner);
        JSONElement* value = parseElement(scanner, level);
        hasEntry = true;
        putEntry(entries, openContainers.innermostKeyNode(), value);
    }
}

// An array or a dictionary element at `level`. Its container stays open
// until its record is made, so that memory running out for the record
// still frees the container.
ORVANE_OUT_OF_LINE JSONElement* readArrayElement(TokenScanner& scanner, int level) {
    JSONArrayMembers* members = openContainers.openArray();
    readArrayMembers(scanner, *members, level);
    JSONElement* element = new JSONElement;
    element->type = JSONArray;
    element->arrayValue = members;
    openContainers.closeInnermost();
    return element;
}

ORVANE_OUT_OF_LINE JSONElement* readDictionaryElement(TokenScanner& scanner, int level) {
    JSONDictionaryEntries* entries = openContainers.openDictionary();
    readDictionaryEntries(scanner, *entries, level);
    JSONElement* element = new JSONElement;
    element->type = JSONDictionary;
    element->dictionaryValue = entries;
    openContainers.closeInnermost();
    return element;
}

// The outermost array or dictionary of a value, with the guard that frees
// what an error leaves open.
ORVANE_OUT_OF_LINE JSONElement* readOutermostArrayElement(TokenScanner& scanner) {
    AbandonedOnError guard;
    return readArrayElement(scanner, 1);
}

ORVANE_OUT_OF_LINE JSONElement* readOutermostDictionaryElement(TokenScanner& scanner) {
    AbandonedOnError guard;
    return readDictionaryElement(scanner, 1);
}

// How an element begins, read from its first token: a complete scalar
// element, the opening of an array or a dictionary, the end of input, or a
// token that begins no element. Plain data, so that the caller holds
// nothing to clean up when it raises the error.
struct ElementStart {
    enum Kind { scalar, numberToConvert, array, dictionary, endOfInput, unrecognized } kind;
    JSONElement* element;
};

// The token lives and dies here, before any error is raised. A token of
// one character comes as that character: a bracket, a brace, a digit, or
// one that begins no element.
ORVANE_OUT_OF_LINE ElementStart readElementStart(TokenScanner& scanner) {
    int character;
    std::string token = scanner.readTokenOrCharacter(character);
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
        numberTextToConvert = std::move(token);
        return {ElementStart::numberToConvert, nullptr};
    }
    if (isToken(token, "true")) return {ElementStart::scalar, newBooleanElement(true)};
    if (isToken(token, "false")) return {ElementStart::scalar, newBooleanElement(false)};
    if (first == '"') return {ElementStart::scalar, newStringElement(token)};
    return {ElementStart::unrecognized, nullptr};
}

// One element, inside `enclosingLevels` open arrays and dictionaries. The
// frame holds nothing to clean up: an error raised here or below passes it.
JSONElement* parseElement(TokenScanner& scanner, int enclosingLevels) {
    const ElementStart start = readElementStart(scanner);
    switch (start.kind) {
        case ElementStart::scalar:
            return start.element;
        case ElementStart::numberToConvert:
            return newConvertedIntegerElement();
        case ElementStart::endOfInput:
            return nullptr;
        case ElementStart::array: {
            const int level = openNestedLevel(enclosingLevels);
            return enclosingLevels == 0 ? readOutermostArrayElement(scanner)
                                        : readArrayElement(scanner, level);
        }
        case ElementStart::dictionary: {
            const int level = openNestedLevel(enclosingLevels);
            return enclosingLevels == 0 ? readOutermostDictionaryElement(scanner)
                                        : readDictionaryElement(scanner, level);
        }
        case ElementStart::unrecognized:
            break;
    }
    error(kNotRecognized);
}

}  // namespace

void configureScannerForJSON(TokenScanner& scanner) {
    scanner.enableWhitespaceSkipping();
    scanner.enableNumberScanning();
    scanner.enableStringScanning();
}

JSONElement* parseJSON(TokenScanner& scanner) { return parseElement(scanner, 0); }

JSONArrayMembers* parseJSONArray(TokenScanner& scanner) {
    AbandonedOnError guard;
    JSONArrayMembers* members = openContainers.openArray();
    readArrayMembers(scanner, *members, 1);
    openContainers.closeInnermost();
    return members;
}

JSONDictionaryEntries* parseJSONDictionary(TokenScanner& scanner) {
    AbandonedOnError guard;
    JSONDictionaryEntries* entries = openContainers.openDictionary();
    readDictionaryEntries(scanner, *entries, 1);
    openContainers.closeInnermost();
    return entries;
}

}  // namespace orvane
