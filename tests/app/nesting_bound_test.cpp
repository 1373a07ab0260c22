// The nesting bound of the parser, and the frame budget behind it
// (app/nesting_bound.h): the deepest nests are read, printed and freed on a
// stack of the budget's size. Running the whole program on deep input with
// that stack limit is the end-to-end tests' part.
#include <gtest/gtest.h>
#include <pthread.h>

#include <functional>
#include <string>
#include <vector>

#include "app/json_parser.h"
#include "app/json_printer.h"
#include "app/nesting_bound.h"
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

// Runs `work` on a thread of its own whose stack is the budget. Walks whose
// frames outgrow it run into the stack's guard page, which ends the test
// program.
void runOnBudgetStack(const std::function<void()>& work) {
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, kNestingStackBytes), 0);
    pthread_t thread;
    auto run = [](void* argument) -> void* {
        (*static_cast<const std::function<void()>*>(argument))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work)), 0);
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
    pthread_attr_destroy(&attributes);
}

TEST(JsonNesting, TheDeepestNestsAreReadPrintedAndFreedWithinTheStackBudget) {
    const int depth = kMaxJSONNestingDepth;
    const std::string arrays = nestedArrays(depth);
    const std::string dictionaries = nestedDictionaries(depth);
    const std::string mixed = repeated("[{\"k\":", depth / 2) + "7" + repeated("}]", depth / 2);
    // A value that reaches the deepest level, then a missing comma: the nest
    // is freed while the error unwinds what is left of the reading.
    const std::string brokenOff = "{\"a\":" + nestedArrays(depth - 1) + " x";
    std::vector<std::vector<std::string>> lines;
    runOnBudgetStack([&] {
        for (const std::string* text : {&arrays, &dictionaries, &mixed, &brokenOff}) {
            lines.push_back(readAllValues(*text));
        }
    });
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], std::vector<std::string>{arrays});
    EXPECT_EQ(lines[1], std::vector<std::string>{dictionaries});
    EXPECT_EQ(lines[2], std::vector<std::string>{mixed});
    EXPECT_EQ(lines[3],
              std::vector<std::string>{"Oops!  JSON dictionary entries should be comma-delimited."});
}

}  // namespace
}  // namespace orvane
