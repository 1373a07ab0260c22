// The demo's read-print-free loop on arbitrary bytes, with the scanner set
// up as the driver sets it. Every value that prints must, read again and
// printed again, give the same text: one value, nothing left over.
//
// One kind of value cannot come back: a dictionary whose first key in
// order is "}" (a key may be any token, and "}" can be one after a comma)
// prints as "{}:...", which reads back as an empty dictionary. Such values
// are printed and freed, but not compared.
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>

#include "app/json_element.h"
#include "app/json_parser.h"
#include "app/json_printer.h"
#include "fuzz/fuzz_check.h"
#include "orvane/scanner/token_scanner.h"
#include "orvane/support/error.h"
#include "testkit/cout_capture.h"

namespace {

using orvane::fuzzCheck;
using orvane::JSONElement;
using orvane::visible;

std::string printed(const JSONElement* element) {
    orvane::CoutCapture output;
    orvane::printJSON(element);
    return output.text();
}

using EntryNode = orvane::MapNode<std::string, JSONElement*>;

bool printsBackDifferently(const JSONElement* element);

bool anyValuePrintsBackDifferently(const EntryNode* node) {
    return node != nullptr &&
           (printsBackDifferently(node->value) || anyValuePrintsBackDifferently(node->left) ||
            anyValuePrintsBackDifferently(node->right));
}

// The parser bounds the nesting, and the Map is balanced, so this recursion
// stays shallow.
bool printsBackDifferently(const JSONElement* element) {
    if (element->type == orvane::JSONArray) {
        const orvane::JSONArrayMembers& members = *element->arrayValue;
        for (int i = 0; i < members.size(); ++i) {
            if (printsBackDifferently(members.get(i))) return true;
        }
    } else if (element->type == orvane::JSONDictionary) {
        const EntryNode* root = element->dictionaryValue->getRoot();
        const EntryNode* first = root;
        while (first != nullptr && first->left != nullptr) first = first->left;
        return (first != nullptr && first->key == "}") || anyValuePrintsBackDifferently(root);
    }
    return false;
}

// `scanner` is set up as the driver's; it is only given new input here.
void checkReadsBack(orvane::TokenScanner& scanner, const std::string& text) {
    scanner.attachInput(text);
    std::string again;
    try {
        JSONElement* element = orvane::parseJSON(scanner);
        fuzzCheck(element != nullptr, [&] { return "nothing read back from " + visible(text); });
        again = printed(element);
        orvane::disposeJSON(element);
        fuzzCheck(scanner.readToken().empty(), [&] { return "more than one value in " + visible(text); });
    } catch (const orvane::ErrorException& e) {
        fuzzCheck(false,
                  [&] { return "reading back " + visible(text) + " raised " + visible(e.getMessage()); });
    }
    fuzzCheck(again == text, [&] { return "printed " + visible(text) + ", read back as " + visible(again); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    orvane::throwErrors = true;
    orvane::TokenScanner scanner;
    orvane::configureScannerForJSON(scanner);
    scanner.attachInput(std::string(reinterpret_cast<const char*>(data), size));
    orvane::TokenScanner readBack;
    orvane::configureScannerForJSON(readBack);
    orvane::JSONReader reader(scanner);
    for (;;) {
        try {
            JSONElement* element = reader.read();
            if (element == nullptr) break;
            const std::string text = printed(element);
            const bool comparable = !printsBackDifferently(element);
            orvane::disposeJSON(element);
            if (comparable) checkReadsBack(readBack, text);
        } catch (const orvane::ErrorException&) {
            // A malformed value: the driver prints the message and reads on.
        }
    }
    return 0;
}
