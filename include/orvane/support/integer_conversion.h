/// @file
/// Conversion of number text to a signed 32-bit integer.
#ifndef ORVANE_SUPPORT_INTEGER_CONVERSION_H
#define ORVANE_SUPPORT_INTEGER_CONVERSION_H

#include <string>

#include "orvane/support/export.h"

namespace orvane {

/// Accepts optional whitespace, an optional sign, decimal digits and optional
/// whitespace, and nothing else; the value must fit in 32 bits. Any other
/// text raises "stringToInteger: Illegal integer format (<text>)" through
/// error(), quoting the text exactly as it was passed in.
ORVANE_EXPORT int stringToInteger(std::string text);

/// The same conversion, of a text that stays the caller's. No copy of it is
/// made on the way in, so a caller that converts a text it holds has nothing
/// of its own to clean up when the conversion raises its error.
ORVANE_EXPORT int integerOfText(const std::string& text);

}  // namespace orvane

#endif
