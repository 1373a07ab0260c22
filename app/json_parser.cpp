#include "app/json_parser.h"

#include <memory>
#include <string>
#include <utility>

#include "collections/foreach.h"
#include "support/error.h"
#include "support/integer_conversion.h"

namespace orvane {

namespace {

const char* const kNotRecognized = "JSON element type passed to parseJSON not recognized.";
const char* const kArrayNeedsCommas = "Oops!  Commas need to separate elements in a JSON array.";
const char* const kDictionaryNeedsCommas = "Oops!  JSON dictionary entries should be comma-delimited.";
const char* const kNeedsColon = "Keys and values should be colon-separated.";
const char* const kNestedTooDeeply = "JSON elements are nested too deeply.";

// Members collected so far. The only null among them is the one that the end
// of input leaves where a member was due, and an error always follows it.
void disposeCollectedMembers(JSONArrayMembers& members) {
    for (int i = 0; i < members.size(); ++i) {
        JSONElement* member = members.get(i);
        if (member != nullptr) disposeJSON(member);
    }
}

void disposeCollectedMembers(JSONDictionaryEntries& entries) {
    for (const std::string& key : _fe::CRange<JSONDictionaryEntries>(entries)) {
        JSONElement* value = entries.get(key);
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

    Container* operator->() const { return container; }

    Container* release() {
        Container* complete = container;
        container = nullptr;
        return complete;
    }

private:
    Container* container;
};

JSONArrayMembers* parseArrayAtLevel(TokenScanner& scanner, int level);
JSONDictionaryEntries* parseDictionaryAtLevel(TokenScanner& scanner, int level);

// The level that an array or a dictionary opened inside `enclosingLevels`
// open ones would take, if the bound allows it.
int openNestedLevel(int enclosingLevels) {
    if (enclosingLevels >= kMaxJSONNestingDepth) error(kNestedTooDeeply);
    return enclosingLevels + 1;
}

// One element, inside `enclosingLevels` open arrays and dictionaries.
JSONElement* parseElement(TokenScanner& scanner, int enclosingLevels) {
    std::string token = scanner.readToken();
    if (token.empty()) return nullptr;
    // The record alone; its payload is set only once it is complete, so an
    // error on the way frees just the record here.
    std::unique_ptr<JSONElement> element(new JSONElement);
    if (token[0] >= '0' && token[0] <= '9') {
        element->type = JSONInteger;
        element->integerValue = stringToInteger(std::move(token));
    } else if (token == "true" || token == "false") {
        element->type = JSONBoolean;
        element->booleanValue = token == "true";
    } else if (token[0] == '"') {
        element->type = JSONString;
        element->stringValue = new std::string(std::move(token));
    } else if (token == "[") {
        element->type = JSONArray;
        element->arrayValue = parseArrayAtLevel(scanner, openNestedLevel(enclosingLevels));
    } else if (token == "{") {
        element->type = JSONDictionary;
        element->dictionaryValue = parseDictionaryAtLevel(scanner, openNestedLevel(enclosingLevels));
    } else {
        error(kNotRecognized);
    }
    return element.release();
}

// The rest of an array after its "["; the array is at `level`.
JSONArrayMembers* parseArrayAtLevel(TokenScanner& scanner, int level) {
    ContainerUnderConstruction<JSONArrayMembers> members;
    bool hasMember = false;
    while (true) {
        std::string token = scanner.readToken();
        if (token == "]") return members.release();
        if (hasMember && token != ",") error(kArrayNeedsCommas);
        // Before the first member the token starts that member; after one,
        // it is the comma, and dropped.
        if (!hasMember) scanner.pushBackToken(std::move(token));
        // At end of input the member is null; the next token fails the
        // comma test.
        members->add(parseElement(scanner, level));
        hasMember = true;
    }
}

// The rest of a dictionary after its "{"; the dictionary is at `level`.
JSONDictionaryEntries* parseDictionaryAtLevel(TokenScanner& scanner, int level) {
    ContainerUnderConstruction<JSONDictionaryEntries> entries;
    bool hasEntry = false;
    while (true) {
        std::string token = scanner.readToken();
        if (token == "}") return entries.release();
        if (hasEntry && token != ",") error(kDictionaryNeedsCommas);
        if (!hasEntry) scanner.pushBackToken(std::move(token));
        // Any one token is a key, taken as written: a quoted key keeps its
        // quotes, and a word, a number or a punctuation mark will do.
        std::string key = scanner.readToken();
        if (scanner.readToken() != ":") error(kNeedsColon);
        JSONElement* value = parseElement(scanner, level);
        hasEntry = true;
        // A repeated key keeps its last value; the one it replaces belongs
        // to no tree any more and is freed here.
        JSONElement* replaced = entries->get(key);
        entries->put(std::move(key), value);
        if (replaced != nullptr) disposeJSON(replaced);
    }
}

}  // namespace

JSONElement* parseJSON(TokenScanner& scanner) { return parseElement(scanner, 0); }

JSONArrayMembers* parseJSONArray(TokenScanner& scanner) { return parseArrayAtLevel(scanner, 1); }

JSONDictionaryEntries* parseJSONDictionary(TokenScanner& scanner) {
    return parseDictionaryAtLevel(scanner, 1);
}

}  // namespace orvane
