#include <string>

#include "app/dictionary_keys.h"
#include "app/json_element.h"
#include "orvane/support/internal/out_of_line.h"

namespace orvane {

namespace {

// Members first, then their container.
ORVANE_OUT_OF_LINE void disposeArray(JSONArrayMembers* members) {
    for (int i = 0; i < members->size(); ++i) disposeJSON(members->get(i));
    delete members;
}

ORVANE_OUT_OF_LINE void disposeDictionary(JSONDictionaryEntries* entries) {
    // The walk goes over its own copy of the map, so freeing the values it
    // hands out does not disturb it.
    for (DictionaryKeys keys(*entries); !keys.atEnd(); keys.advance()) disposeJSON(keys.value());
    delete entries;
}

}  // namespace

void disposeJSON(JSONElement* element) {
    switch (element->type) {
        case JSONString:
            deleteStringValue(element->stringValue);
            break;
        case JSONArray:
            disposeArray(element->arrayValue);
            break;
        case JSONDictionary:
            disposeDictionary(element->dictionaryValue);
            break;
        case JSONInteger:
        case JSONBoolean:
            break;
    }
    delete element;
}

}  // namespace orvane
