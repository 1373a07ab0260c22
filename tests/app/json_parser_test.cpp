#include "app/json_parser.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "orvane/support/error.h"
#include "tests/app/json_test_support.h"
#include "tests/testing/expect_error.h"

namespace orvane {
namespace {

// The messages are spelled out here, so a change of wording in the parser, down to the two blanks
// after "Oops!", makes these tests fail.
const char* const kNotRecognized = "JSON element type passed to parseJSON not recognized.";
const char* const kArrayCommas = "Oops!  Commas need to separate elements in a JSON array.";
const char* const kDictionaryCommas = "Oops!  JSON dictionary entries should be comma-delimited.";
const char* const kColon = "Keys and values should be colon-separated.";
const char* const kUnterminated = "TokenScanner found unterminated string";

// Reads exactly one element of `text`, which must hold a well-formed one.
class SingleElement {
public:
    // The scanner has to be configured before parseJSON() takes its first token. If parsing
    // throws, the object was never completed and its destructor does not run, so texts that raise
    // errors are tested without this class.
    explicit SingleElement(const std::string& text) : scanner(text) {
        configureScannerForJSON(scanner);
        element = parseJSON(scanner);
    }
    // The element is null when the text held nothing but blanks, and then there is nothing to
    // free.
    ~SingleElement() {
        if (element != nullptr) disposeJSON(element);
    }
    // A copy would hold the same element pointer, and the tree would be freed twice.
    SingleElement(const SingleElement&) = delete;
    SingleElement& operator=(const SingleElement&) = delete;

    TokenScanner scanner;
    JSONElement* element;
};

TEST(JsonParser, ReadsEachKindOfScalar) {
    SingleElement integer("007");
    ASSERT_NE(integer.element, nullptr);
    EXPECT_EQ(integer.element->type, JSONInteger);
    EXPECT_EQ(integer.element->integerValue, 7);

    SingleElement yes("true");
    SingleElement no("false");
    ASSERT_EQ(yes.element->type, JSONBoolean);
    ASSERT_EQ(no.element->type, JSONBoolean);
    EXPECT_TRUE(yes.element->booleanValue);
    EXPECT_FALSE(no.element->booleanValue);

    // Quotes and escapes stay exactly as written; nothing is decoded.
    const std::string written = R"("a\"b\\c\n")";
    // The raw literal holds backslashes as characters of their own: the \n in it is a backslash
    // and an n, not a line break.
    SingleElement text(written);
    ASSERT_EQ(text.element->type, JSONString);
    EXPECT_EQ(*text.element->stringValue, written);
}

TEST(JsonParser, ReadsEmptyContainers) {
    SingleElement array("[]");
    ASSERT_EQ(array.element->type, JSONArray);
    EXPECT_EQ(array.element->arrayValue->size(), 0);

    SingleElement dictionary("{}");
    ASSERT_EQ(dictionary.element->type, JSONDictionary);
    EXPECT_EQ(dictionary.element->dictionaryValue->size(), 0);
}

TEST(JsonParser, KeepsArrayMembersInInputOrder) {
    SingleElement array(R"([3, "x", [true]])");
    ASSERT_EQ(array.element->type, JSONArray);
    const JSONArrayMembers& members = *array.element->arrayValue;
    ASSERT_EQ(members.size(), 3);
    EXPECT_EQ(members.get(0)->integerValue, 3);
    // The quotes are part of the stored value, so "x" is three characters long.
    EXPECT_EQ(*members.get(1)->stringValue, "\"x\"");
    ASSERT_EQ(members.get(2)->type, JSONArray);
    EXPECT_EQ(members.get(2)->arrayValue->size(), 1);
}

// A key is the text of whatever token stands before the colon: a quoted string, a word, a number
// or an operator. The quotes belong to the key, so "quoted" with them and quoted without them are
// different keys, and 42 is kept as text.
TEST(JsonParser, KeepsKeysAsWritten) {
    SingleElement dictionary(R"({"quoted":1, word:2, 42:3, +:4})");
    ASSERT_EQ(dictionary.element->type, JSONDictionary);
    const JSONDictionaryEntries& entries = *dictionary.element->dictionaryValue;
    EXPECT_EQ(entries.size(), 4);
    EXPECT_EQ(entries.get("\"quoted\"")->integerValue, 1);
    EXPECT_EQ(entries.get("word")->integerValue, 2);
    EXPECT_EQ(entries.get("42")->integerValue, 3);
    EXPECT_EQ(entries.get("+")->integerValue, 4);
    EXPECT_FALSE(entries.containsKey("quoted"));
}

// Null means that the input is used up, which is not an error. readAllValues() relies on this to
// end its loop.
TEST(JsonParser, ReturnsNullAtEndOfInput) {
    for (const char* text : {"", "   \n\t "}) {
        SingleElement nothing(text);
        EXPECT_EQ(nothing.element, nullptr) << '"' << text << '"';
    }
}

TEST(JsonParser, ReadsOneElementPerCall) {
    TokenScanner scanner("1 [2] 3");
    configureScannerForJSON(scanner);
    JSONElement* first = parseJSON(scanner);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->integerValue, 1);
    disposeJSON(first);
    // The bracket is still there to be read, so parseJSON() took nothing beyond the element it
    // returned.
    EXPECT_EQ(scanner.readToken(), "[");
}

TEST(JsonParser, ContainerEntriesReadTheRestAfterTheOpeningToken) {
    // Neither container has its opening token here, since these entry points expect it to have
    // been read already. The array call stops after its "]", which leaves the same scanner at the
    // key "k" for the dictionary call; the last "}" closes that dictionary, while the "{}" before
    // it is the value.
    TokenScanner scanner(R"(1, 2] "k": {} })");
    configureScannerForJSON(scanner);
    JSONArrayMembers* members = parseJSONArray(scanner);
    ASSERT_EQ(members->size(), 2);
    // The elements go first, because their pointers are fetched from the container; deleting the
    // container comes after.
    for (int i = 0; i < members->size(); ++i) disposeJSON(members->get(i));
    delete members;

    JSONDictionaryEntries* entries = parseJSONDictionary(scanner);
    ASSERT_EQ(entries->size(), 1);
    disposeJSON(entries->get("\"k\""));
    delete entries;
}

// Short digit runs are read by the parser itself, longer ones by
// stringToInteger; both sides of the boundary read alike.
TEST(JsonParser, ReadsIntegersOfEveryLength) {
    const std::vector<std::pair<std::string, int>> cases = {
        {"0", 0},
        {"42", 42},
        {"999999999", 999999999},
        {"000000009", 9},
        {"1000000000", 1000000000},
        {"0000000012", 12},
        {"2147483647", 2147483647},
    };
    for (const auto& [text, value] : cases) {
        SingleElement integer(text);
        ASSERT_NE(integer.element, nullptr) << text;
        EXPECT_EQ(integer.element->type, JSONInteger) << text;
        EXPECT_EQ(integer.element->integerValue, value) << text;
    }
    // Every count of digits up to the parser's own nine, each digit at each
    // place, and a digit run of that length broken by a fraction or an
    // exponent at each place.
    for (std::size_t length = 1; length <= 9; ++length) {
        for (const char* digits : {"123456789", "987654321", "000000000", "999999999", "100000000"}) {
            const std::string text(digits, length);
            SingleElement integer(text);
            ASSERT_NE(integer.element, nullptr) << text;
            EXPECT_EQ(integer.element->integerValue, std::stoi(text)) << text;
        }
        for (std::size_t at = 1; at < length; ++at) {
            for (const char mark : {'.', 'e', 'E'}) {
                std::string text(length, '7');
                text[at] = mark;
                TokenScanner scanner(text);
                configureScannerForJSON(scanner);
                EXPECT_ERROR_MESSAGE(parseJSON(scanner),
                                     "stringToInteger: Illegal integer format (" + text + ")");
            }
        }
    }
}

TEST(JsonParser, ErrorMessagesAreExact) {
    // The integer messages quote the whole token, which shows that 1.5 and 1e5 are scanned as one
    // token each and not split. 2147483648 is one more than the largest 32-bit int and gets the
    // same message as a malformed number.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"]", kNotRecognized},
        {"[1 2]", kArrayCommas},
        {R"({"a":1 "b":2})", kDictionaryCommas},
        {R"({"a" 1})", kColon},
        {"1.5", "stringToInteger: Illegal integer format (1.5)"},
        {"1e5", "stringToInteger: Illegal integer format (1e5)"},
        {"12345678.5", "stringToInteger: Illegal integer format (12345678.5)"},
        {"2147483648", "stringToInteger: Illegal integer format (2147483648)"},
        {R"(["abc)", kUnterminated},
    };
    for (const auto& [text, message] : cases) {
        TokenScanner scanner(text);
        configureScannerForJSON(scanner);
        EXPECT_ERROR_MESSAGE(parseJSON(scanner), message);
    }
}

// Whole texts read value after value, as the driver reads them: one line per
// printed element or per error message. Without resynchronisation a bad
// element may give several lines; each broken-off element must also leave
// nothing allocated behind (the sanitizer build checks that).
struct ReadingCase {
    // Also becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits or underscores.
    const char* name;
    std::string text;
    std::vector<std::string> lines;
};

// Names the case in test listings instead of dumping its bytes.
// NOLINTNEXTLINE(readability-identifier-naming): the name GoogleTest looks for
void PrintTo(const ReadingCase& readingCase, std::ostream* out) { *out << readingCase.name; }

class JsonReading : public ::testing::TestWithParam<ReadingCase> {};

TEST_P(JsonReading, GivesOneLinePerValueOrError) {
    EXPECT_EQ(readAllValues(GetParam().text), GetParam().lines);
}

// The lines after an error follow from which token the failed element had already taken. In "[1
// 2]" the 2 is read where a comma should be and is lost, so only the "]" remains, which is no
// element. In "[1, 2.5, 3]" the bad number is used up, then the comma, the 3 and the "]" are each
// read as a value of their own, giving an error, "3" and an error. In "[1,]" the "]" is taken as a
// member, so nothing is left to give a second line.
const ReadingCase kReadingCases[] = {
    {"SpreadOverLinesAndBlanks",
     "[ 1 ,\n  2,\ttrue\n]\n{ \"b\" :\n1 , \"a\"\n:2 }",
     {"[1,2,true]", R"({"a":2,"b":1})"}},
    {"SeveralOnOneLine",
     R"(1 "two" [3] {"k":false} true)",
     {"1", "\"two\"", "[3]", R"({"k":false})", "true"}},
    {"NestedContainers",
     R"([{"a":[1,{}]},[[]],{"b":{"c":"d"}}])",
     {R"([{"a":[1,{}]},[[]],{"b":{"c":"d"}}])"}},
    {"LeadingZerosDropped", "007 [00,010]", {"7", "[0,10]"}},
    {"StringsKeepEscapes", R"(["a\"b", "c\\d", "'", "\u00e9"])", {R"(["a\"b","c\\d","'","\u00e9"])"}},
    // Not elements at all.
    {"MinusSignThenNumber", "-5", {kNotRecognized, "5"}},
    {"UpperCaseTrue", "TRUE", {kNotRecognized}},
    {"Null", "null", {kNotRecognized}},
    {"SingleQuotedString", "'a'", {kNotRecognized}},
    {"Punctuation",
     ": , } / ]",
     {kNotRecognized, kNotRecognized, kNotRecognized, kNotRecognized, kNotRecognized}},
    // Arrays.
    {"ArrayWithoutComma", "[1 2]", {kArrayCommas, kNotRecognized}},
    {"ArrayTrailingComma", "[1,]", {kNotRecognized}},
    {"ArrayLeadingComma", "[,1]", {kNotRecognized, "1", kNotRecognized}},
    {"BadIntegerInArray",
     "[1, 2.5, 3]",
     {"stringToInteger: Illegal integer format (2.5)", kNotRecognized, "3", kNotRecognized}},
    {"ArrayEndsBeforeFirstMember", "[", {kArrayCommas}},
    {"ArrayEndsAfterMember", "[1", {kArrayCommas}},
    {"ArrayEndsAfterComma", "[1,", {kArrayCommas}},
    {"ArrayEndsInsideNestedMember", R"([[1], {"a":[2, {"b":3)", {kDictionaryCommas}},
    // Dictionaries.
    {"DictionaryWithoutComma", R"({"a":1 "b":2})", {kDictionaryCommas, kNotRecognized, "2", kNotRecognized}},
    {"DictionaryWithoutColon", R"({"a" 1} 2)", {kColon, kNotRecognized, "2"}},
    // The "}" after the trailing comma is taken as a key; the token after it
    // fails the colon test and goes with it.
    {"DictionaryTrailingComma", R"({"a":1,} 5 6)", {kColon, "6"}},
    {"DictionaryTrailingCommaAtEnd", R"({"a":1,})", {kColon}},
    {"DictionaryEndsBeforeKey", "{", {kColon}},
    {"DictionaryEndsAfterKey", R"({"a")", {kColon}},
    {"DictionaryEndsAfterColon", R"({"a":)", {kDictionaryCommas}},
    {"DictionaryEndsAfterEntry", R"({"a":1)", {kDictionaryCommas}},
    {"DictionaryEndsAfterComma", R"({"a":1,)", {kColon}},
    {"KeysOfEveryTokenKind", R"({abc:1, 42:2, +:3, "q":4})", {R"({"q":4,+:3,42:2,abc:1})"}},
    {"RepeatedKeyKeepsLastValue", R"({"a":1,"b":2,"a":[3,{"c":4}]})", {R"({"a":[3,{"c":4}],"b":2})"}},
    {"RepeatedKeyReplacesTree", R"({"a":[1,{"x":"y"}],"a":5})", {R"({"a":5})"}},
    // Unterminated strings; the input is used up with them.
    {"UnterminatedString", R"("abc" "def)", {"\"abc\"", kUnterminated}},
    {"UnterminatedStringAsKey", R"({"a":1, "b)", {kUnterminated}},
    // Key order: byte-wise on the whole key text, the closing quote included.
    {"BlankSortsBeforeClosingQuote", R"({"a":1,"a b":2})", {R"({"a b":2,"a":1})"}},
    {"UpperCaseBeforeLowerCase", R"({"b":1,"B":2,"a":3,"A":4})", {R"({"A":4,"B":2,"a":3,"b":1})"}},
    {"ByteAbove127SortsLast", "{\"\xC3\xA9\":1,\"z\":2,\"~\":3}", {"{\"z\":2,\"~\":3,\"\xC3\xA9\":1}"}},
};

// What a reading of `text` comes to, without printing: for each value the
// kind of its element and its member count, or the error's message.
std::vector<std::string> readingOutline(const std::string& text) {
    TokenScanner scanner(text);
    configureScannerForJSON(scanner);
    JSONReader reader(scanner);
    std::vector<std::string> outline;
    while (true) {
        try {
            JSONElement* element = reader.read();
            if (element == nullptr) break;
            int members = 0;
            if (element->type == JSONArray) members = element->arrayValue->size();
            if (element->type == JSONDictionary) members = element->dictionaryValue->size();
            outline.push_back(std::to_string(element->type) + ":" + std::to_string(members));
            disposeJSON(element);
        } catch (ErrorException& caught) {
            outline.push_back(caught.getMessage());
        }
    }
    return outline;
}

// Every reader keeps its open containers and its number text to itself:
// readers on several threads at once, each breaking off nests of its own at
// other depths, read as one reader alone does.
TEST(JsonParser, ReadersOnSeveralThreadsShareNothing) {
    std::vector<std::string> texts;
    for (int thread = 0; thread < 4; ++thread) {
        std::string text;
        for (int round = 0; round < 200; ++round) {
            const int depth = 1 + (round * 7 + thread * 3) % 40;
            text += std::string(static_cast<std::size_t>(depth), '[') + "1, {\"k\": 12345678901, \"j\": [2";
            if (round % 3 == thread % 3) text += " 3";  // an error deep inside
            text += "]}" + std::string(static_cast<std::size_t>(depth), ']') + " 99999999999 ";
        }
        texts.push_back(text);
    }
    std::vector<std::vector<std::string>> alone;
    for (const std::string& text : texts) alone.push_back(readingOutline(text));
    std::vector<std::vector<std::string>> together(texts.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < texts.size(); ++i)
        threads.emplace_back([&texts, &together, i] { together[i] = readingOutline(texts[i]); });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(together, alone);
}

// Without the name function the cases would be numbered; with it one is listed as
// Cases/JsonReading.GivesOneLinePerValueOrError/Null and can be picked by a filter.
INSTANTIATE_TEST_SUITE_P(Cases, JsonReading, ::testing::ValuesIn(kReadingCases),
                         [](const ::testing::TestParamInfo<ReadingCase>& param) { return param.param.name; });

}  // namespace
}  // namespace orvane
