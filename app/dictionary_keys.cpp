/*
 * Builds a heap-held range over the entries and steps one cursor towards its end.
 */
#include "app/dictionary_keys.h"

namespace orvane {

// Members initialise in declaration order, so range must stay declared before both cursors.
DictionaryKeys::DictionaryKeys(const JSONDictionaryEntries& entries)
    : range(new KeyRange(entries)), position(range->begin()), end(range->end()) {}

DictionaryKeys::~DictionaryKeys() = default;

void DictionaryKeys::advance() { ++position; }

}  // namespace orvane
