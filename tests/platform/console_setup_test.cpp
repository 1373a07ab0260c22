/*
 * Runs console set-up and its helpers against a recording double and compares the logged calls, in
 * order, with the expected ones. The list for a successful set-up is the baseline; the failure
 * tests tell the double which call fails, then look at the result, the log, the boxes and the
 * debug text. Failures fall into three kinds: some end set-up, some are reported or ignored while
 * it goes on, and those of the lock and stream group undo the console. A test that installs a
 * double of its own must put the fixture's back before its own is destroyed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "tests/platform/console_fixture.h"

namespace orvane {
namespace {

using Calls = std::vector<std::string>;

// The same box stands for a failure at any tested step of the guarded group, stream steps
// included, not for the lock alone.
const char* const critsecBox =
    "MessageBoxA(console, Critsec failed for TeeThread.  We're exiting., Orvane application, 0x1010)";

// A new console of the double: an 80 by 300 buffer, the cursor top left.
const Calls successfulSetUp = {
    "AllocConsole",
    "GetConsoleWindow",
    "ShowWindow(console, 0)",
    "GetStdHandle(-11)",
    "GetConsoleScreenBufferInfo(output)",
    "FillConsoleOutputAttribute(output, 240, 24000, 0 0)",
    "SetConsoleTextAttribute(output, 240)",
    "SetConsoleScreenBufferSize(output, 80x2000)",
    "SetConsoleWindowInfo(output, absolute, 0 0 79 24)",
    "SetConsoleTitleA(Orvane console)",
    "GetStdHandle(-10)",
    "SetConsoleMode(input, 15)",
    "SetConsoleCtrlHandler(add)",
    "InitializeCriticalSection",
    "_open_osfhandle(output, text)",
    "_fdopen(4, w)",
    "ReplaceStandardStream(output, 4)",
    "setvbuf(output, none)",
    "GetStdHandle(-12)",
    "_open_osfhandle(error, text)",
    "_fdopen(5, w)",
    "ReplaceStandardStream(error, 5)",
    "setvbuf(error, none)",
    "GetStdHandle(-10)",
    "_open_osfhandle(input, text)",
    "_fdopen(3, r)",
    "ReplaceStandardStream(input, 3)",
    "setvbuf(input, none)",
    "sync_with_stdio(true)",
    "GetConsoleScreenBufferInfo(output)",
    "SetConsoleWindowInfo(output, absolute, 0 0 79 20)",
    "ShowWindow(console, 5)",
};

using ConsoleSetupTest = ConsoleFixture;

TEST_F(ConsoleSetupTest, MakesTheConsoleStepByStep) {
    EXPECT_TRUE(openConsoleWindow());
    // The whole log is compared, so an added, dropped or moved call fails here. The fill of 24000
    // cells is 80 times 300, the buffer as first queried, which is why the query and the fill come
    // before the resize to 2000 rows.
    EXPECT_EQ(platform.calls(), successfulSetUp);
    EXPECT_EQ(platform.controlRoutine(), &consoleControlHandler);
    EXPECT_TRUE(platform.messageBoxes().empty());
    EXPECT_EQ(platform.debugOutput(), "");
}

TEST_F(ConsoleSetupTest, NoConsoleMadeShowsItsBoxAndStops) {
    platform.failCall("AllocConsole");
    EXPECT_FALSE(openConsoleWindow());
    EXPECT_EQ(platform.calls(),
              (Calls{"AllocConsole",
                     "MessageBoxA(no owner, Can't create console window., Orvane application, 0x0)"}));
}

TEST_F(ConsoleSetupTest, NoWindowShowsItsBoxAndKeepsTheConsole) {
    platform.failCall("GetConsoleWindow");
    EXPECT_FALSE(openConsoleWindow());
    // The log ends with the box: there is no FreeConsole, unlike after a failure in the guarded
    // group.
    EXPECT_EQ(platform.calls(),
              (Calls{"AllocConsole", "GetConsoleWindow",
                     "MessageBoxA(no owner, Can't find console window., Orvane application, 0x0)"}));
}

TEST_F(ConsoleSetupTest, AFailedBufferQueryIsReportedOnceAndSetUpGoesOn) {
    // Only the first query fails. The second one, made by setConsoleRows near the end of set-up,
    // succeeds, which is why a single report is expected.
    platform.failCall("GetConsoleScreenBufferInfo", 1);
    EXPECT_TRUE(openConsoleWindow());
    // Code 6 is what the double leaves after a call it was told to fail. The line end comes with
    // the system text; the report adds none.
    EXPECT_EQ(platform.debugOutput(), "Orvane: (FAIL)GetConsoleScreenBufferInfo: System text for 6.\r\n");
    EXPECT_EQ(platform.unfreedSystemTexts(), 0);
    // The report is written right after the failed call, its code read first.
    const Calls all = platform.calls();
    // Keeps the slice below within the log; with fewer entries its iterators would run past the
    // end.
    ASSERT_GE(all.size(), 12u);
    // Entries 0 to 4 are the calls up to and including the failed query, so the report starts at
    // 5. Its seven entries, from GetLastError to LocalFree, end before 12.
    const Calls report(all.begin() + 5, all.begin() + 12);
    EXPECT_EQ(report,
              (Calls{"GetLastError", "FormatMessage(0x1300, 6, 0x400)", "OutputDebugStringA(Orvane: (FAIL))",
                     "OutputDebugStringA(GetConsoleScreenBufferInfo)", "OutputDebugStringA(: )",
                     "OutputDebugStringA(System text for 6.\r\n)", "LocalFree"}));
    // Nothing was read, so the fill covers no cell; the rest is as usual.
    EXPECT_EQ(platform.callsStartingWith("FillConsoleOutputAttribute"),
              Calls{"FillConsoleOutputAttribute(output, 240, 0, 0 0)"});
    EXPECT_EQ(platform.calls().back(), "ShowWindow(console, 5)");
}

TEST_F(ConsoleSetupTest, ResultsOfTheConfiguringStepsAreIgnored) {
    // SetConsoleWindowInfo is not in this list, because its failure inside setConsoleRows is
    // reported, as a later test shows.
    for (const char* call :
         {"ShowWindow", "FillConsoleOutputAttribute", "SetConsoleTextAttribute", "SetConsoleScreenBufferSize",
          "SetConsoleTitleA", "SetConsoleMode", "SetConsoleCtrlHandler", "setvbuf", "sync_with_stdio"}) {
        platform.failCall(call);
    }
    EXPECT_TRUE(openConsoleWindow());
    EXPECT_EQ(platform.debugOutput(), "");
    EXPECT_TRUE(platform.messageBoxes().empty());
}

// A step of the guarded group that fails: the call as logged, its occurrence
// during set-up, and whether the lock had been made by then.
struct GroupFailure {
    // The bare name, as the double counts and fails calls by name without arguments.
    const char* call;
    // Counted from 1, with 0 for every call of that name. For the stream steps 1, 2 and 3 are
    // output, error and input, the order in which set-up replaces them.
    int occurrence;
    // The full log entry with its arguments, which tells the calls of one name apart and marks
    // where the expected ending begins.
    const char* loggedAs;
    bool lockMade;
};

// Named by the failed call and its occurrence, e.g. "fdopen_2": in the test
// names, and where a failure prints the parameter.
std::string stepName(const GroupFailure& failure) {
    // Test names may hold only letters, digits and underscores. A leading underscore is dropped
    // while the name is still empty, so "_open_osfhandle" at its first call becomes
    // "open_osfhandle_1".
    std::string name;
    for (const char* c = failure.call; *c != '\0'; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c)) != 0 || (*c == '_' && !name.empty())) name += *c;
    }
    // The occurrence keeps the names unique, as parameterized tests require: "_fdopen" is listed
    // three times.
    return name + "_" + std::to_string(failure.occurrence);
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// GroupFailure; otherwise the parameter would be printed as raw bytes.
void PrintTo(const GroupFailure& failure, std::ostream* out) { *out << stepName(failure); }

class ConsoleGroupFailureTest : public ConsoleFixture, public ::testing::WithParamInterface<GroupFailure> {};

TEST_P(ConsoleGroupFailureTest, GivesUpTheConsoleAfterItsBox) {
    const GroupFailure failure = GetParam();
    platform.failCall(failure.call, failure.occurrence);
    EXPECT_FALSE(openConsoleWindow());

    Calls expectedEnd;
    // The lock is deleted first, before the box and FreeConsole. When making the lock was itself
    // the failure, there is none to delete.
    if (failure.lockMade) expectedEnd.push_back("DeleteCriticalSection(the lock)");
    expectedEnd.push_back(critsecBox);
    expectedEnd.push_back("FreeConsole");
    // The failure path follows the failed step at once: the rest of the
    // group is skipped.
    EXPECT_EQ(callsAfter(failure.loggedAs), expectedEnd);
    EXPECT_EQ(platform.callsStartingWith("ShowWindow(console, 5)"), Calls{});
}

// The logged descriptors do not follow the order of the steps: output is 4, error is 5 and input,
// opened last, is 3. A change to the order of the streams in set-up must change the occurrences
// here too.
INSTANTIATE_TEST_SUITE_P(
    EachStep, ConsoleGroupFailureTest,
    ::testing::Values(GroupFailure{"InitializeCriticalSection", 0, "InitializeCriticalSection", false},
                      GroupFailure{"_open_osfhandle", 1, "_open_osfhandle(output, text)", true},
                      GroupFailure{"_fdopen", 1, "_fdopen(4, w)", true},
                      GroupFailure{"ReplaceStandardStream", 1, "ReplaceStandardStream(output, 4)", true},
                      GroupFailure{"_open_osfhandle", 2, "_open_osfhandle(error, text)", true},
                      GroupFailure{"_fdopen", 2, "_fdopen(5, w)", true},
                      GroupFailure{"_open_osfhandle", 3, "_open_osfhandle(input, text)", true},
                      GroupFailure{"_fdopen", 3, "_fdopen(3, r)", true},
                      GroupFailure{"ReplaceStandardStream", 3, "ReplaceStandardStream(input, 3)", true}),
    [](const ::testing::TestParamInfo<GroupFailure>& step) { return stepName(step.param); });

// setConsoleRows fails inside set-up, at its query or at the window call:
// reported, and set-up still succeeds.
TEST_F(ConsoleSetupTest, AFailingSetConsoleRowsDoesNotFailSetUp) {
    struct Case {
        const char* call;
        const char* report;
    };
    for (const Case& c :
         {Case{"GetConsoleScreenBufferInfo",
               "Orvane: (FAIL)GetConsoleScreenBufferInfo: System text for 6.\r\n"},
          Case{"SetConsoleWindowInfo", "Orvane: (FAIL)SetConsoleWindowInfo: System text for 6.\r\n"}}) {
        // A new double for each case, since the log, the call counts and the failures set on one
        // are kept for its whole life.
        RecordingConsolePlatform fresh;
        useConsolePlatform(fresh);
        resetConsoleStateForTesting();
        // Set-up makes the first query and the first window call itself; the second of each comes
        // from setConsoleRows.
        fresh.failCall(c.call, 2);
        EXPECT_TRUE(openConsoleWindow()) << c.call;
        EXPECT_EQ(fresh.debugOutput(), c.report);
        EXPECT_EQ(fresh.calls().back(), "ShowWindow(console, 5)");
        EXPECT_TRUE(fresh.messageBoxes().empty());
        // The local double is destroyed at the end of this pass, so the console code must be
        // turned away from it first.
        useConsolePlatform(platform);
    }
}

TEST_F(ConsoleSetupTest, SetConsoleRowsKeepsTheWindowWhenThePlatformRefusesIt) {
    // Run for the state it leaves: setConsoleRows uses the output handle kept from set-up and does
    // not fetch one again.
    ASSERT_TRUE(openConsoleWindow());
    // Rows 0 to 2000 do not fit a 2000-row buffer; 40000 does not even fit
    // the coordinate and wraps.
    for (int rows : {2000, 40000}) {
        RecordingConsolePlatform fresh;
        useConsolePlatform(fresh);
        // A new double has only 300 rows; this gives it the 2000 rows that set-up would have.
        fresh.setConsoleScreenBufferSize(RecordingConsolePlatform::outputHandle, CellCoordinate{80, 2000});
        setConsoleRows(rows);
        // The bottom edge is top plus rows. From top 0, 2000 is one past the last row 1999, and
        // 40000 wraps in 16 bits to -25536, which lies above the top. Code 87 shows that the
        // bounds check refused it, not a failure set by the test.
        EXPECT_EQ(fresh.debugOutput(), "Orvane: (FAIL)SetConsoleWindowInfo: System text for 87.\r\n") << rows;
        ScreenBufferInfo info;
        fresh.getConsoleScreenBufferInfo(RecordingConsolePlatform::outputHandle, info);
        EXPECT_EQ(info.window.bottom, 24) << rows;
    }
    useConsolePlatform(platform);
}

TEST_F(ConsoleSetupTest, SetConsoleRowsMovesOnlyTheBottomEdge) {
    ASSERT_TRUE(openConsoleWindow());
    // A window away from the origin shows that the new bottom counts from the top edge: 100 plus 7
    // gives 107, while 3, 100 and 60 stay.
    platform.setConsoleWindowInfo(RecordingConsolePlatform::outputHandle, true,
                                  CellRectangle{3, 100, 60, 140});
    setConsoleRows(7);
    EXPECT_EQ(platform.calls().back(), "SetConsoleWindowInfo(output, absolute, 3 100 60 107)");
}

TEST_F(ConsoleSetupTest, AReportWithoutSystemTextCarriesTheCode) {
    platform.withoutSystemTexts();
    platform.failCall("AllocConsole");
    // Called directly so that the double holds error code 6, which the report then reads.
    platform.allocConsole();
    reportSystemError("AllocConsole");
    EXPECT_EQ(platform.debugOutput(), "Orvane: (FAIL)AllocConsole: error code 6\n");
    // No text was handed out, so there is nothing to give back.
    EXPECT_EQ(platform.callsStartingWith("LocalFree"), Calls{});
}

TEST_F(ConsoleSetupTest, TheStartupNoteIsOneFixedText) {
    writeStartupNote();
    // One call carries both lines. The parenthesis after the last line end belongs to the log
    // entry, not to the text.
    EXPECT_EQ(platform.calls(),
              Calls{"OutputDebugStringA(Orvane: the \"no matching symbolic information\"messages\n"
                    "        are normal and nothing to worry about.\n)"});
}

TEST_F(ConsoleSetupTest, TheWarningBoxBelongsToTheDesktop) {
    showWarningBox("Look out.");
    EXPECT_EQ(platform.calls(),
              (Calls{"GetDesktopWindow", "MessageBoxA(desktop, Look out., Orvane application, 0x10030)"}));
}

}  // namespace
}  // namespace orvane
