/*
 * Turns an element tree into text by mutual recursion: appendElement chooses the form by type and
 * passes containers to appendArray or appendDictionary, which call it back for their members. The
 * public functions differ in where they enter this walk and in their target. Each run of the walk
 * fills one JSONOutput, which is flushed once the outermost call returns.
 */
#include "app/json_printer.h"

#include <iostream>

#include "app/dictionary_keys.h"
#include "app/json_output.h"

namespace orvane {

namespace {

// The walk appends to the output that printJSON holds; each level keeps
// only the reference (see app/nesting_bound.h).
void appendElement(JSONOutput& output, const JSONElement* element);

void appendArray(JSONOutput& output, const JSONArrayMembers* members) {
    output.appendCharacter('[');
    for (int i = 0; i < members->size(); ++i) {
        // The comma goes before a member, not after it, so the last needs no special case: two
        // integers 1 and 2 give [1,2], and an empty array gives [].
        if (i > 0) output.appendCharacter(',');
        appendElement(output, members->get(i));
    }
    output.appendCharacter(']');
}

void appendDictionary(JSONOutput& output, const JSONDictionaryEntries* entries) {
    output.appendCharacter('{');
    // The key walk has no index to test, so this flag tells the first entry apart.
    bool first = true;
    for (DictionaryKeys keys(*entries); !keys.atEnd(); keys.advance()) {
        if (!first) output.appendCharacter(',');
        output.appendText(keys.key());
        output.appendCharacter(':');
        appendElement(output, keys.value());
        first = false;
    }
    output.appendCharacter('}');
}

// The element must not be null, as its type is read at once.
void appendElement(JSONOutput& output, const JSONElement* element) {
    switch (element->type) {
        case JSONInteger:
            output.appendInteger(element->integerValue);
            break;
        case JSONString:
            // The token as read, quotes and backslashes included.
            output.appendText(*element->stringValue);
            break;
        case JSONBoolean:
            output.append(element->booleanValue ? "true" : "false");
            break;
        case JSONArray:
            appendArray(output, element->arrayValue);
            break;
        case JSONDictionary:
            appendDictionary(output, element->dictionaryValue);
            break;
    }
}

}  // namespace

void printJSON(const JSONElement* element) { printJSON(element, std::cout); }

// Text may still sit in the output's buffer when the walk ends, hence the flush.
void printJSON(const JSONElement* element, std::ostream& target) {
    JSONOutput output(target);
    appendElement(output, element);
    output.flush();
}

void printJSONArray(const JSONArrayMembers* members) {
    JSONOutput output(std::cout);
    appendArray(output, members);
    output.flush();
}

void printJSONDictionary(const JSONDictionaryEntries* entries) {
    JSONOutput output(std::cout);
    appendDictionary(output, entries);
    output.flush();
}

}  // namespace orvane
