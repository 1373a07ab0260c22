// The JSON element model: one parsed value of the data file as a tree of
// plain records.
//
// Each element owns its payload (the string, the Vector, the Map); an array
// owns every element in its Vector and a dictionary every value in its Map.
// Containers never free what their items point to, so disposeJSON frees the
// members before their container, and the container before its element.
#ifndef ORVANE_APP_JSON_ELEMENT_H
#define ORVANE_APP_JSON_ELEMENT_H

#include <cstdint>
#include <new>
#include <string>
#include <utility>

#include "orvane/collections/map.h"
#include "orvane/collections/vector.h"
#include "orvane/support/internal/block_pool.h"

namespace orvane {

enum JSONElementType : std::int32_t {
    JSONInteger = 0,
    JSONString = 1,
    JSONBoolean = 2,
    JSONArray = 3,
    JSONDictionary = 4,
};

struct JSONElement;

// Members in input order.
using JSONArrayMembers = Vector<JSONElement*>;

// Values by key text, ordered byte-wise on the whole key (a quoted key
// keeps its quotes, so the closing quote takes part in the order).
using JSONDictionaryEntries = Map<std::string, JSONElement*>;

// A plain record, made with new by the parser and freed only by
// disposeJSON. Only the payload member that matches `type` is meaningful.
struct JSONElement {
    JSONElementType type;
    union {
        int integerValue;
        // The token as read: enclosing quotes and escapes kept.
        std::string* stringValue;
        bool booleanValue;
        JSONArrayMembers* arrayValue;
        JSONDictionaryEntries* dictionaryValue;
    };

    // Records are blocks of their pool, which the class's own operator new
    // and delete take and give back: a record is made with new and freed
    // with delete like any other object, and is plain (no constructor or
    // destructor).
    ORVANE_POOLED_BLOCKS(JSONElement)
};

// A string value's text object is a block of the pools, as the records are:
// from the C library's allocator each of these 32-byte objects would take 48
// bytes (its header and rounding), and one is made for every string value.
// Made only by newStringValue and freed only by deleteStringValue.
inline std::string* newStringValue(std::string&& text) {
    return new (PoolFor<std::string>::allocate()) std::string(std::move(text));
}

inline void deleteStringValue(std::string* text) noexcept {
    text->~basic_string();
    PoolFor<std::string>::release(text);
}

// Frees the element and everything it owns. The pointer must not be null,
// and neither may any element pointer inside its containers.
void disposeJSON(JSONElement* element);

}  // namespace orvane

#endif
