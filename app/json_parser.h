// The JSON element parser: reads one element tree per call from the tokens
// of a TokenScanner set to skip whitespace and to scan numbers and strings.
//
// Every syntax error is raised through error() with a fixed message, and
// reading of the element stops there. Nothing is resynchronised: every token
// read so far stays consumed, the one that raised the error included, so the
// next call starts at the token after it. Whatever was built for the element
// that an error broke off is freed. Nests deeper than kMaxJSONNestingDepth
// are refused (app/nesting_bound.h).
#ifndef ORVANE_APP_JSON_PARSER_H
#define ORVANE_APP_JSON_PARSER_H

#include "app/json_element.h"
#include "app/nesting_bound.h"
#include "orvane/scanner/token_scanner.h"

namespace orvane {

// Sets `scanner` up as the parser expects its tokens: whitespace skipped,
// numbers and quoted strings read whole; comment skipping stays off and no
// operators are defined.
void configureScannerForJSON(TokenScanner& scanner);

// Reads one element; the caller owns the result. Returns null, having
// allocated nothing, when the input ends before an element begins.
JSONElement* parseJSON(TokenScanner& scanner);

// Read the rest of an array after its "[", or of a dictionary after its
// "{", as the outermost level. The caller owns the result.
JSONArrayMembers* parseJSONArray(TokenScanner& scanner);
JSONDictionaryEntries* parseJSONDictionary(TokenScanner& scanner);

}  // namespace orvane

#endif
