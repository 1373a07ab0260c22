#include "app/json_printer.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <string>
#include <vector>

#include "tests/app/json_test_support.h"

namespace orvane {
namespace {

// Trees built by hand, to reach values the parser never makes (negative
// integers) and to check that printing leaves the tree as it was.
JSONElement* makeInteger(int value) {
    JSONElement* element = new JSONElement;
    element->type = JSONInteger;
    element->integerValue = value;
    return element;
}

JSONElement* makeString(const std::string& text) {
    JSONElement* element = new JSONElement;
    element->type = JSONString;
    element->stringValue = newStringValue(std::string(text));
    return element;
}

JSONElement* makeArray() {
    JSONElement* element = new JSONElement;
    element->type = JSONArray;
    element->arrayValue = new JSONArrayMembers;
    return element;
}

JSONElement* makeDictionary() {
    JSONElement* element = new JSONElement;
    element->type = JSONDictionary;
    element->dictionaryValue = new JSONDictionaryEntries;
    return element;
}

std::string printed(const JSONElement* element) {
    CoutCapture capture;
    printJSON(element);
    return capture.text();
}

TEST(JsonPrinter, WritesIntegersInPlainDecimal) {
    std::vector<int> values = {0, 5, -5, 9, 10, 99, 100, -100, 1009, 12345, INT_MAX, INT_MIN, INT_MIN + 1};
    // Both ends of every count of digits.
    for (int power = 1; power <= 100000000; power *= 10) {
        for (const int value : {power, power * 10 - 1}) {
            values.push_back(value);
            values.push_back(-value);
        }
    }
    values.push_back(1000000000);
    for (const int value : values) {
        JSONElement* element = makeInteger(value);
        EXPECT_EQ(printed(element), std::to_string(value));
        disposeJSON(element);
    }
}

TEST(JsonPrinter, WritesEmptyContainers) {
    JSONElement* array = makeArray();
    JSONElement* dictionary = makeDictionary();
    EXPECT_EQ(printed(array), "[]");
    EXPECT_EQ(printed(dictionary), "{}");
    disposeJSON(array);
    disposeJSON(dictionary);
}

TEST(JsonPrinter, WritesCompactlyWithKeysSortedAndLeavesTheTreeAsItWas) {
    JSONElement* inner = makeArray();
    inner->arrayValue->add(makeInteger(-1));
    inner->arrayValue->add(makeString("\"s\\\"\""));
    JSONElement* root = makeDictionary();
    root->dictionaryValue->put("\"b\"", inner);
    root->dictionaryValue->put("\"a\"", makeDictionary());
    root->dictionaryValue->put("k", makeInteger(2));

    const std::string expected = R"({"a":{},"b":[-1,"s\""],k:2})";
    EXPECT_EQ(printed(root), expected);
    EXPECT_EQ(printed(root), expected);
    EXPECT_EQ(root->dictionaryValue->size(), 3);
    EXPECT_EQ(inner->arrayValue->size(), 2);
    disposeJSON(root);
}

TEST(JsonPrinter, PrintsContainersThroughTheirOwnEntryPoints) {
    JSONArrayMembers members;
    members.add(makeInteger(1));
    JSONDictionaryEntries entries;
    entries.put("x", makeInteger(2));
    {
        CoutCapture capture;
        printJSONArray(&members);
        printJSONDictionary(&entries);
        EXPECT_EQ(capture.text(), "[1]{x:2}");
    }
    disposeJSON(members.get(0));
    disposeJSON(entries.get("x"));
}

// The printer hands its text to the stream in pieces; a tree far longer
// than one piece, with members that straddle the boundaries and one string
// longer than a piece, comes out whole.
TEST(JsonPrinter, ALongTreeComesOutWhole) {
    JSONElement* array = makeArray();
    std::string expected = "[";
    for (int i = 0; i < 30000; ++i) {
        const std::size_t length = i == 20000 ? 100000 : static_cast<std::size_t>(i % 7);
        const std::string text = "\"" + std::string(length, 'x') + "\"";
        array->arrayValue->add(i % 2 == 0 ? makeString(text) : makeInteger(-i));
        expected += (i > 0 ? "," : "") + (i % 2 == 0 ? text : std::to_string(-i));
    }
    expected += "]";
    EXPECT_EQ(printed(array), expected);
    disposeJSON(array);
}

// Short pieces are copied in fixed-size moves (16 bytes at once, or their
// first and last bytes); with no two bytes of a piece alike, every length up
// to past that limit, as keys and as values, and across the points where
// the text meets a full buffer, comes out byte for byte.
TEST(JsonPrinter, PiecesOfEveryShortLengthComeOutByteForByte) {
    const std::string distinct = "abcdefghijklmnopqrstuvwxyz0123456789";
    JSONElement* dictionary = makeDictionary();
    JSONElement* array = makeArray();
    std::string expectedDictionary = "{";
    std::string expectedArray = "[";
    for (std::size_t length = 0; length <= 20; ++length) {
        const std::string piece = distinct.substr(0, length);
        // Keys sort by their first byte, so longer keys get a later one.
        const std::string key = std::string(1, static_cast<char>('A' + length)) + piece;
        dictionary->dictionaryValue->put(key, makeString(piece));
        expectedDictionary += (length > 0 ? "," : "") + key + ":" + piece;
    }
    for (int i = 0; i < 20000; ++i) {
        const std::string piece =
            distinct.substr(static_cast<std::size_t>(i % 5), static_cast<std::size_t>(i % 18));
        array->arrayValue->add(makeString(piece));
        expectedArray += (i > 0 ? "," : "") + piece;
    }
    EXPECT_EQ(printed(dictionary), expectedDictionary + "}");
    EXPECT_EQ(printed(array), expectedArray + "]");
    disposeJSON(dictionary);
    disposeJSON(array);
}

}  // namespace
}  // namespace orvane
