// The JSON element printer: writes one element tree to standard output in
// compact form, with no blanks and no line ends. Dictionary entries come out
// in ascending byte-wise order of their key text. The caller ends the line.
#ifndef ORVANE_APP_JSON_PRINTER_H
#define ORVANE_APP_JSON_PRINTER_H

#include <ostream>

#include "app/json_element.h"

namespace orvane {

void printJSON(const JSONElement* element);
// The same onto `target` in place of standard output.
void printJSON(const JSONElement* element, std::ostream& target);
void printJSONArray(const JSONArrayMembers* members);
void printJSONDictionary(const JSONDictionaryEntries* entries);

}  // namespace orvane

#endif
