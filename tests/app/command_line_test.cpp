// json-demo's command line: which argument asks for what, and the answer's
// fate when standard output cannot take it.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace orvane {
namespace {

// Builds the arguments as main receives them: a null pointer closes the array and the count leaves
// it out, so {"json-demo", "--help"} gives a count of 2, and an empty list gives 0 with only the
// null.
CommandLineRequest requestOfWords(std::vector<const char*> words) {
    words.push_back(nullptr);
    return requestOf(static_cast<int>(words.size() - 1), words.data());
}

TEST(CommandLineTest, TheFirstOfHelpAndVersionCountsAndEverythingElseIsIgnored) {
    using R = CommandLineRequest;
    struct Case {
        std::vector<const char*> words;
        R expected;
    };
    const Case cases[] = {
        {{"json-demo"}, R::runDemo},
        {{}, R::runDemo},
        {{"json-demo", "data.txt", "-h", "-v", "--HELP", "--help=x", "help"}, R::runDemo},
        {{"json-demo", "--help"}, R::showHelp},
        {{"json-demo", "x", "--version"}, R::showVersion},
        {{"json-demo", "--version", "--help"}, R::showVersion},
        {{"json-demo", "--help", "--version"}, R::showHelp},
        // The program's own name is no argument.
        {{"--help"}, R::runDemo},
    };
    for (const Case& c : cases) {
        // The helper took a copy, so its closing null is not in this count.
        EXPECT_EQ(requestOfWords(c.words), c.expected) << c.words.size() << " words";
    }
}

// Reads from the start whatever the position was, and leaves the file at its end, so that a later
// write adds to what is there.
std::string contentOf(std::FILE* file) {
    std::rewind(file);
    std::string text;
    // The int keeps a byte of 255 distinct from EOF.
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) text += static_cast<char>(c);
    return text;
}

TEST(CommandLineTest, TheAnswerIsWrittenWholeOrTheFailureReported) {
    std::FILE* const out = std::tmpfile();
    std::FILE* const errors = std::tmpfile();
    ASSERT_NE(out, nullptr);
    ASSERT_NE(errors, nullptr);
    EXPECT_EQ(printAnswer(CommandLineRequest::showHelp, "/usr/bin/json-demo", out, errors), 0);
    EXPECT_EQ(contentOf(out), answerTo(CommandLineRequest::showHelp));
    EXPECT_EQ(contentOf(errors), "");

    // On Linux this device opens normally but refuses written data with ENOSPC; where it cannot be
    // opened, the failure half is skipped.
    std::FILE* const full = std::fopen("/dev/full", "w");
    if (full != nullptr) {
        EXPECT_EQ(printAnswer(CommandLineRequest::showVersion, "/usr/bin/json-demo", full, errors), 1);
        // Nothing was in errors before, so this is the whole report, beginning with the path's
        // base name.
        EXPECT_EQ(contentOf(errors), "json-demo: cannot write standard output: No space left on device\n");
        std::fclose(full);
    }
    std::fclose(out);
    std::fclose(errors);
}

}  // namespace
}  // namespace orvane
