#include "app/json_parser.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "app/dictionary_keys.h"
#include "support/error.h"
#include "support/integer_conversion.h"
#include "support/out_of_line.h"

namespace orvane {

namespace {

// Whether a token is the given text. A string_view compares the sizes first
// and the bytes inline, where a comparison with a plain character string
// would measure the text and call the library for every token.
bool isToken(const std::string& token, std::string_view text) { return std::string_view(token) == text; }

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

// Holds an array's or a dictionary's container while its members are read.
// When an error breaks the reading off, the unwinding frees the container
// and everything collected in it; a complete container is handed on with
// release().
template <typename Container>
class ContainerUnderConstruction {
public:
    ContainerUnderConstruction() : container(new Container) {}
    ~ContainerUnderConstruction() {
        if (container == nullptr) return;
        disposeCollectedMembers(*container);
        delete container;
    }
    ContainerUnderConstruction(const ContainerUnderConstruction&) = delete;
    ContainerUnderConstruction& operator=(const ContainerUnderConstruction&) = delete;

    Container& operator*() const { return *container; }

    Container* release() {
        Container* complete = container;
        container = nullptr;
        return complete;
    }

private:
    Container* container;
};

[[noreturn]] ORVANE_OUT_OF_LINE void fail(const char* message) { error(message); }

// A token of nine digits or fewer can be neither malformed nor too large
// for an int, so it is read right here; every other one goes through
// stringToInteger, with its checks and its message.
ORVANE_OUT_OF_LINE int integerOf(std::string& token) {
    if (token.size() <= 9) {
        int value = 0;
        for (const char c : token) {
            if (c < '0' || c > '9') return stringToInteger(std::move(token));
            value = value * 10 + (c - '0');
        }
        return value;
    }
    return stringToInteger(std::move(token));
}

// The level that an array or a dictionary opened inside `enclosingLevels`
// open ones would take, if the bound allows it.
ORVANE_OUT_OF_LINE int openNestedLevel(int enclosingLevels) {
    if (enclosingLevels >= kMaxJSONNestingDepth) fail(kNestedTooDeeply);
    return enclosingLevels + 1;
}

// Reads the token after an array's "[" or a dictionary's "{", or after one
// of its members, and tells whether it is `closing`. If it is not, a member
// follows: before the first member the token is that member's first token
// and goes back to the scanner; after a member it must be the comma, which
// is dropped, and anything else raises `missingComma`.
ORVANE_OUT_OF_LINE bool containerCloses(TokenScanner& scanner, bool hasMember, char closing,
                                        const char* missingComma) {
    std::string token = scanner.readToken();
    if (isToken(token, std::string_view(&closing, 1))) return true;
    if (hasMember && !isToken(token, ",")) fail(missingComma);
    if (!hasMember) scanner.pushBackToken(std::move(token));
    return false;
}

// The key of a dictionary entry, and the colon after it.
// Any one token is a key, taken as written: a quoted key keeps its quotes,
// and a word, a number or a punctuation mark will do.
ORVANE_OUT_OF_LINE std::string readKeyAndColon(TokenScanner& scanner) {
    std::string key = scanner.readToken();
    if (!isToken(scanner.readToken(), ":")) fail(kNeedsColon);
    return key;
}

ORVANE_OUT_OF_LINE void appendMember(JSONArrayMembers& members, JSONElement* member) { members.add(member); }

// A repeated key keeps its last value; the one it replaces belongs to no
// tree any more and is freed here.
ORVANE_OUT_OF_LINE void putEntry(JSONDictionaryEntries& entries, std::string& key, JSONElement* value) {
    JSONElement* replaced = entries.exchange(std::move(key), value);
    if (replaced != nullptr) disposeJSON(replaced);
}

JSONArrayMembers* parseArrayAtLevel(TokenScanner& scanner, int level);
JSONDictionaryEntries* parseDictionaryAtLevel(TokenScanner& scanner, int level);

// One element, inside `enclosingLevels` open arrays and dictionaries.
JSONElement* parseElement(TokenScanner& scanner, int enclosingLevels) {
    std::string token = scanner.readToken();
    if (token.empty()) return nullptr;
    // The record alone; its payload is set only once it is complete, so an
    // error on the way frees just the record here.
    std::unique_ptr<JSONElement> element(new JSONElement);
    if (token[0] >= '0' && token[0] <= '9') {
        element->type = JSONInteger;
        element->integerValue = integerOf(token);
    } else if (isToken(token, "true") || isToken(token, "false")) {
        element->type = JSONBoolean;
        element->booleanValue = isToken(token, "true");
    } else if (token[0] == '"') {
        element->type = JSONString;
        element->stringValue = new std::string(std::move(token));
    } else if (isToken(token, "[")) {
        element->type = JSONArray;
        element->arrayValue = parseArrayAtLevel(scanner, openNestedLevel(enclosingLevels));
    } else if (isToken(token, "{")) {
        element->type = JSONDictionary;
        element->dictionaryValue = parseDictionaryAtLevel(scanner, openNestedLevel(enclosingLevels));
    } else {
        fail(kNotRecognized);
    }
    return element.release();
}

// The rest of an array after its "["; the array is at `level`. At end of
// input a member comes back null and is kept all the same; the next token
// then fails the comma test.
JSONArrayMembers* parseArrayAtLevel(TokenScanner& scanner, int level) {
    ContainerUnderConstruction<JSONArrayMembers> members;
    bool hasMember = false;
    while (!containerCloses(scanner, hasMember, ']', kArrayNeedsCommas)) {
        appendMember(*members, parseElement(scanner, level));
        hasMember = true;
    }
    return members.release();
}

// The rest of a dictionary after its "{"; the dictionary is at `level`.
JSONDictionaryEntries* parseDictionaryAtLevel(TokenScanner& scanner, int level) {
    ContainerUnderConstruction<JSONDictionaryEntries> entries;
    bool hasEntry = false;
    while (!containerCloses(scanner, hasEntry, '}', kDictionaryNeedsCommas)) {
        std::string key = readKeyAndColon(scanner);
        JSONElement* value = parseElement(scanner, level);
        hasEntry = true;
        putEntry(*entries, key, value);
    }
    return entries.release();
}

}  // namespace

void configureScannerForJSON(TokenScanner& scanner) {
    scanner.enableWhitespaceSkipping();
    scanner.enableNumberScanning();
    scanner.enableStringScanning();
}

JSONElement* parseJSON(TokenScanner& scanner) { return parseElement(scanner, 0); }

JSONArrayMembers* parseJSONArray(TokenScanner& scanner) { return parseArrayAtLevel(scanner, 1); }

JSONDictionaryEntries* parseJSONDictionary(TokenScanner& scanner) {
    return parseDictionaryAtLevel(scanner, 1);
}

}  // namespace orvane
