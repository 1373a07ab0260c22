// The nesting bound of the parser. Running the whole program on deep input
// with a small stack is the end-to-end tests' part.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/json_parser.h"
#include "app/json_printer.h"
#include "tests/app/json_test_support.h"
#include "tests/testing/expect_error.h"

namespace orvane {
namespace {

const char* const kTooDeep = "JSON elements are nested too deeply.";
const char* const kNotRecognized = "JSON element type passed to parseJSON not recognized.";

std::string repeated(const std::string& text, int times) {
    std::string result;
    for (int i = 0; i < times; ++i) result += text;
    return result;
}

std::string nestedArrays(int depth) { return repeated("[", depth) + "7" + repeated("]", depth); }

std::string nestedDictionaries(int depth) { return repeated("{\"k\":", depth) + "7" + repeated("}", depth); }

TEST(JsonNesting, AcceptsTheDeepestLevelAndPrintsItBack) {
    for (const std::string& text :
         {nestedArrays(kMaxJSONNestingDepth), nestedDictionaries(kMaxJSONNestingDepth),
          repeated("[{\"k\":", kMaxJSONNestingDepth / 2) + "7" + repeated("}]", kMaxJSONNestingDepth / 2)}) {
        EXPECT_EQ(readAllValues(text), std::vector<std::string>{text});
    }
}

TEST(JsonNesting, RejectsOneLevelDeeperAndReadsOnAfterTheOffendingToken) {
    TokenScanner scanner(nestedArrays(kMaxJSONNestingDepth + 1));
    configureScannerForJSON(scanner);
    EXPECT_ERROR_MESSAGE(parseJSON(scanner), kTooDeep);
    EXPECT_EQ(scanner.readToken(), "7");

    // The rest of the input is read as usual: the remaining tokens of an
    // arrays nest are closing brackets, each of them not an element.
    std::vector<std::string> arrayLines = {kTooDeep, "7"};
    arrayLines.insert(arrayLines.end(), kMaxJSONNestingDepth + 1, kNotRecognized);
    EXPECT_EQ(readAllValues(nestedArrays(kMaxJSONNestingDepth + 1)), arrayLines);

    // After the "{" that goes too deep, its key is read as a string, its
    // colon is no element, and then come the 7 and the closing braces.
    std::vector<std::string> dictionaryLines = {kTooDeep, "\"k\"", kNotRecognized, "7"};
    dictionaryLines.insert(dictionaryLines.end(), kMaxJSONNestingDepth + 1, kNotRecognized);
    EXPECT_EQ(readAllValues(nestedDictionaries(kMaxJSONNestingDepth + 1)), dictionaryLines);
}

TEST(JsonNesting, ContainerEntryPointsCountAsTheOutermostLevel) {
    TokenScanner fits(repeated("[", kMaxJSONNestingDepth - 1) + repeated("]", kMaxJSONNestingDepth));
    configureScannerForJSON(fits);
    JSONArrayMembers* members = parseJSONArray(fits);
    ASSERT_EQ(members->size(), 1);
    disposeJSON(members->get(0));
    delete members;

    TokenScanner tooDeep("\"k\":" + repeated("{\"k\":", kMaxJSONNestingDepth) + "1" +
                         repeated("}", kMaxJSONNestingDepth + 1));
    configureScannerForJSON(tooDeep);
    EXPECT_ERROR_MESSAGE(parseJSONDictionary(tooDeep), kTooDeep);
}

}  // namespace
}  // namespace orvane
