#include "app/open_containers.h"

#include "app/dictionary_keys.h"

namespace orvane {

namespace {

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

}  // namespace

void OpenContainers::abandonDownTo(std::size_t kept) {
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

}  // namespace orvane
