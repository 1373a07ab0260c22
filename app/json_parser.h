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

#include <string>

#include "app/json_element.h"
#include "app/nesting_bound.h"
#include "app/open_containers.h"
#include "orvane/scanner/token_scanner.h"

namespace orvane {

// Sets `scanner` up as the parser expects its tokens: whitespace skipped,
// numbers and quoted strings read whole; comment skipping stays off and no
// operators are defined.
void configureScannerForJSON(TokenScanner& scanner);

// A reader of elements from one scanner. All the state of a reading is the
// reader's and its scanner's, so readers on different threads share nothing;
// one reader is used by one thread at a time. A reader kept for a whole
// input keeps its slots for open containers from one value to the next.
// While a reader lives its scanner is in one run of reads (see
// TokenScanner::TokenRun), which keeps the stream's window from one token to
// the next, and from one value to the next: nothing else reads the stream
// meanwhile, and an error raised in a value passes no clean-up of the run.
class JSONReader {
public:
    explicit JSONReader(TokenScanner& input) : scanner(input), run(input) {}
    JSONReader(const JSONReader&) = delete;
    JSONReader& operator=(const JSONReader&) = delete;

    // Reads one element; the caller owns the result. Returns null, having
    // allocated nothing, when the input ends before an element begins.
    JSONElement* read();

    // Read the rest of an array after its "[", or of a dictionary after its
    // "{", as the outermost level. The caller owns the result.
    JSONArrayMembers* readArray();
    JSONDictionaryEntries* readDictionary();

private:
    // The recursive descent over a reader's state (json_parser.cpp).
    class Descent;

    TokenScanner& scanner;
    const TokenScanner::TokenRun run;
    OpenContainers open;
    // A number token that the library's conversion checks (and perhaps
    // refuses) is kept here, so that its error finds no token to clean up in
    // the parser's frames.
    std::string numberText;
};

// One element, by a reader made for this call.
JSONElement* parseJSON(TokenScanner& scanner);

// The rest of an array or a dictionary, by a reader made for this call.
JSONArrayMembers* parseJSONArray(TokenScanner& scanner);
JSONDictionaryEntries* parseJSONDictionary(TokenScanner& scanner);

}  // namespace orvane

#endif
