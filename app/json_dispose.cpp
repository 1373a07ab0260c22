#include <string>

#include "app/json_element.h"
#include "collections/foreach.h"

namespace orvane {

void disposeJSON(JSONElement* element) {
    switch (element->type) {
        case JSONString:
            delete element->stringValue;
            break;
        case JSONArray: {
            JSONArrayMembers* members = element->arrayValue;
            for (int i = 0; i < members->size(); ++i) disposeJSON(members->get(i));
            delete members;
            break;
        }
        case JSONDictionary: {
            JSONDictionaryEntries* entries = element->dictionaryValue;
            // The loop walks its own copy of the keys, so freeing the values
            // of the map itself does not disturb it.
            for (const std::string& key : _fe::CRange<JSONDictionaryEntries>(*entries)) {
                disposeJSON(entries->get(key));
            }
            delete entries;
            break;
        }
        case JSONInteger:
        case JSONBoolean:
            break;
    }
    delete element;
}

}  // namespace orvane
