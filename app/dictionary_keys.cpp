#include "app/dictionary_keys.h"

namespace orvane {

DictionaryKeys::DictionaryKeys(const JSONDictionaryEntries& entries)
    : range(new KeyRange(entries)), position(range->begin()), end(range->end()) {}

DictionaryKeys::~DictionaryKeys() = default;

bool DictionaryKeys::atEnd() const { return !(position != end); }

const std::string& DictionaryKeys::key() const { return *position; }

JSONElement* DictionaryKeys::value() const { return position.value(); }

void DictionaryKeys::advance() { ++position; }

}  // namespace orvane
