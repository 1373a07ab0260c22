#include "app/json_printer.h"

#include <iostream>
#include <string>

#include "app/dictionary_keys.h"

namespace orvane {

// The brackets, braces, commas and colons go through the character
// inserter: the same bytes as one-character strings, without measuring a
// string for each of them.

void printJSON(const JSONElement* element) {
    switch (element->type) {
        case JSONInteger:
            std::cout << element->integerValue;
            break;
        case JSONString:
            // The token as read, quotes and backslashes included.
            std::cout << *element->stringValue;
            break;
        case JSONBoolean:
            std::cout << (element->booleanValue ? "true" : "false");
            break;
        case JSONArray:
            printJSONArray(element->arrayValue);
            break;
        case JSONDictionary:
            printJSONDictionary(element->dictionaryValue);
            break;
    }
}

void printJSONArray(const JSONArrayMembers* members) {
    std::cout << '[';
    for (int i = 0; i < members->size(); ++i) {
        if (i > 0) std::cout << ',';
        printJSON(members->get(i));
    }
    std::cout << ']';
}

void printJSONDictionary(const JSONDictionaryEntries* entries) {
    std::cout << '{';
    bool first = true;
    for (DictionaryKeys keys(*entries); !keys.atEnd(); keys.advance()) {
        if (!first) std::cout << ',';
        std::cout << keys.key() << ':';
        printJSON(keys.value());
        first = false;
    }
    std::cout << '}';
}

}  // namespace orvane
