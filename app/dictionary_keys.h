// DictionaryKeys: walks the keys of a dictionary in ascending order, each
// with its value.
//
// The walk goes over the for-each range of the collections layer, which
// takes a private copy of the map once, at the start; the values of the map
// itself may therefore be read or freed along the way. The range is held on
// the heap, so an open walk costs its caller's stack frame a few pointers:
// the printer and disposal keep one open on every level of a nest of
// dictionaries (the frame budget of app/nesting_bound.h). Starting, ending
// and advancing a walk are calls; the reads of a step are inline, as they
// take no room of their own in the caller's frame.
#ifndef ORVANE_APP_DICTIONARY_KEYS_H
#define ORVANE_APP_DICTIONARY_KEYS_H

#include <memory>
#include <string>

#include "app/json_element.h"
#include "orvane/collections/foreach.h"

namespace orvane {

class DictionaryKeys {
public:
    explicit DictionaryKeys(const JSONDictionaryEntries& entries);
    ~DictionaryKeys();
    DictionaryKeys(const DictionaryKeys&) = delete;
    DictionaryKeys& operator=(const DictionaryKeys&) = delete;

    bool atEnd() const { return !(position != end); }
    // Valid until the walk is advanced.
    const std::string& key() const { return *position; }
    // The key's value as the dictionary held it when the walk began. Nothing
    // that walks a dictionary puts into it, so this is the value a search
    // for the key would find, without the search.
    JSONElement* value() const { return position.value(); }
    void advance();

private:
    using KeyRange = _fe::CRange<JSONDictionaryEntries>;

    std::unique_ptr<KeyRange> range;
    KeyRange::Cursor position;
    KeyRange::Cursor end;
};

}  // namespace orvane

#endif
