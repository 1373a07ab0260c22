// The Windows console's set-up, on the fake of the Win32 calls: what it
// makes of the console, and what each failure leaves.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "platform/console.h"
#include "tests/platform/console_fixture.h"

namespace orvane {

// How a failing case prints where a test fails.
void PrintTo(const CellRectangle& r, std::ostream* out) {
    *out << r.left << " " << r.top << " " << r.right << " " << r.bottom;
}

bool operator==(const CellRectangle& a, const CellRectangle& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool operator!=(const CellRectangle& a, const CellRectangle& b) { return !(a == b); }

namespace {

using Streams = std::set<StandardStream>;
const Streams allStreams = {StandardStream::input, StandardStream::output, StandardStream::error};

// A box as a test names it: its owner, text, caption and style.
struct Box {
    WindowHandle owner;
    std::string text;
    std::string caption;
    std::uint32_t style;

    friend bool operator==(const Box& a, const Box& b) {
        return a.owner == b.owner && a.text == b.text && a.caption == b.caption && a.style == b.style;
    }
    friend void PrintTo(const Box& box, std::ostream* out) {
        *out << "{" << box.owner.value << ", \"" << box.text << "\", \"" << box.caption << "\", 0x"
             << std::hex << box.style << std::dec << "}";
    }
};

std::vector<Box> boxesOf(const FakeWin32Calls::Outcome& outcome) {
    std::vector<Box> boxes;
    for (const FakeWin32Calls::ShownBox& shown : outcome.boxes) {
        boxes.push_back(Box{shown.owner, shown.text, shown.caption, shown.style});
    }
    return boxes;
}

const Box noConsoleBox{WindowHandle{}, "Can't create console window.", "Orvane application", 0x0};
const Box noWindowBox{WindowHandle{}, "Can't find console window.", "Orvane application", 0x0};
const Box rebindingBox{FakeWin32Calls::consoleWindowHandle, "Critsec failed for TeeThread.  We're exiting.",
                       "Orvane application", 0x1010};

using ConsoleSetupTest = ConsoleFixture;

TEST_F(ConsoleSetupTest, MakesTheConsoleAndShowsIt) {
    EXPECT_TRUE(openConsoleWindow());
    const FakeWin32Calls::Outcome made = outcome();
    EXPECT_TRUE(made.consoleMade);
    EXPECT_FALSE(made.consoleGivenUp);
    EXPECT_TRUE(made.windowVisible);
    EXPECT_EQ(made.title, "Orvane console");
    // Every cell of the new 80 by 300 buffer black on bright white, and the
    // text written from now on too.
    EXPECT_EQ(made.fillAttribute, 0xF0);
    EXPECT_EQ(made.cellsFilled, 80u * 300u);
    EXPECT_EQ(made.fillStart.x, 0);
    EXPECT_EQ(made.fillStart.y, 0);
    EXPECT_EQ(made.textAttribute, 0xF0);
    // An 80 by 2000 buffer, and a window of 21 rows at its top.
    EXPECT_EQ(made.screen.size.x, 80);
    EXPECT_EQ(made.screen.size.y, 2000);
    EXPECT_EQ(made.screen.window, (CellRectangle{0, 0, 79, 20}));
    // Processed, line-at-a-time, echoed input with window events.
    EXPECT_EQ(made.inputMode, 15u);
    EXPECT_EQ(made.controlRoutine, &consoleControlHandler);
    EXPECT_EQ(made.reboundStreams, allStreams);
    EXPECT_EQ(made.unbufferedStreams, allStreams);
    EXPECT_TRUE(made.syncedWithStdio);
    EXPECT_TRUE(made.lockMade);
    EXPECT_FALSE(made.lockDeleted);
    EXPECT_TRUE(made.boxes.empty());
    EXPECT_EQ(made.debugOutput, "");
}

// A call that fails, and what set-up then leaves: the boxes shown, whether
// the lock was deleted and the console given up, the standard streams that
// took the console's place before the failure.
struct SetupFailure {
    const char* call;
    int occurrence;
    std::vector<Box> boxes;
    bool lockDeleted;
    bool consoleGivenUp;
    Streams reboundFirst;
};

// Named by the failed call and its occurrence, e.g. "fdopen_2": in the test
// names, and where a failure prints the parameter.
std::string stepName(const SetupFailure& failure) {
    std::string name;
    for (const char* c = failure.call; *c != '\0'; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c)) != 0 || (*c == '_' && !name.empty())) name += *c;
    }
    return name + "_" + std::to_string(failure.occurrence);
}

void PrintTo(const SetupFailure& failure, std::ostream* out) { *out << stepName(failure); }

class ConsoleSetupFailureTest : public ConsoleFixture, public ::testing::WithParamInterface<SetupFailure> {};

TEST_P(ConsoleSetupFailureTest, ShowsWhyAndGivesBackWhatItMade) {
    const SetupFailure& failure = GetParam();
    calls.failCall(failure.call, failure.occurrence);
    EXPECT_FALSE(openConsoleWindow());
    const FakeWin32Calls::Outcome left = outcome();
    EXPECT_EQ(boxesOf(left), failure.boxes);
    EXPECT_EQ(left.lockDeleted, failure.lockDeleted);
    EXPECT_EQ(left.consoleGivenUp, failure.consoleGivenUp);
    // What follows the failed step is skipped: no later stream re-bound, no
    // working height, no window shown.
    EXPECT_EQ(left.reboundStreams, failure.reboundFirst);
    EXPECT_FALSE(left.syncedWithStdio);
    EXPECT_NE(left.screen.window, (CellRectangle{0, 0, 79, 20}));
    EXPECT_EQ(left.debugOutput, "");
}

const Streams none;
const Streams output = {StandardStream::output};
const Streams outputAndError = {StandardStream::output, StandardStream::error};

INSTANTIATE_TEST_SUITE_P(
    EachStep, ConsoleSetupFailureTest,
    ::testing::Values(
        // No console: nothing was made, nothing is given back.
        SetupFailure{"AllocConsole", 0, {noConsoleBox}, false, false, none},
        // No window: the console made stays.
        SetupFailure{"GetConsoleWindow", 0, {noWindowBox}, false, false, none},
        // In the part that binds the streams: the console is given up.
        SetupFailure{"InitializeCriticalSection", 0, {rebindingBox}, false, true, none},
        SetupFailure{"_open_osfhandle", 1, {rebindingBox}, true, true, none},
        SetupFailure{"_fdopen", 1, {rebindingBox}, true, true, none},
        SetupFailure{"ReplaceStandardStream", 1, {rebindingBox}, true, true, none},
        SetupFailure{"_open_osfhandle", 2, {rebindingBox}, true, true, output},
        SetupFailure{"_fdopen", 2, {rebindingBox}, true, true, output},
        SetupFailure{"ReplaceStandardStream", 2, {rebindingBox}, true, true, output},
        SetupFailure{"_open_osfhandle", 3, {rebindingBox}, true, true, outputAndError},
        SetupFailure{"_fdopen", 3, {rebindingBox}, true, true, outputAndError},
        SetupFailure{"ReplaceStandardStream", 3, {rebindingBox}, true, true, outputAndError},
        // No handle for standard error or input: no descriptor for it.
        SetupFailure{"GetStdHandle", 3, {rebindingBox}, true, true, output},
        SetupFailure{"GetStdHandle", 4, {rebindingBox}, true, true, outputAndError}),
    [](const ::testing::TestParamInfo<SetupFailure>& step) { return stepName(step.param); });

TEST_F(ConsoleSetupTest, AFailedBufferQueryIsReportedOnceAndSetUpGoesOn) {
    calls.failCall("GetConsoleScreenBufferInfo", 1);
    EXPECT_TRUE(openConsoleWindow());
    const FakeWin32Calls::Outcome made = outcome();
    // The code read at once, before another call could change it.
    EXPECT_EQ(made.debugOutput, "Orvane: (FAIL)GetConsoleScreenBufferInfo: System text for 6.\r\n");
    EXPECT_EQ(made.unfreedSystemTexts, 0);
    // Nothing was read, so no cell is coloured; the rest is as usual.
    EXPECT_EQ(made.cellsFilled, 0u);
    EXPECT_EQ(made.textAttribute, 0xF0);
    EXPECT_TRUE(made.windowVisible);
    EXPECT_EQ(made.screen.window, (CellRectangle{0, 0, 79, 20}));
}

TEST_F(ConsoleSetupTest, ResultsOfTheConfiguringStepsAreIgnored) {
    for (const char* call : {"FillConsoleOutputAttribute", "SetConsoleTextAttribute", "SetConsoleTitleA",
                             "SetConsoleMode", "SetConsoleCtrlHandler", "setvbuf", "sync_with_stdio"}) {
        calls.failCall(call);
    }
    calls.failCall("SetConsoleWindowInfo", 1);
    EXPECT_TRUE(openConsoleWindow());
    const FakeWin32Calls::Outcome made = outcome();
    EXPECT_TRUE(made.windowVisible);
    EXPECT_EQ(made.reboundStreams, allStreams);
    EXPECT_EQ(made.debugOutput, "");
    EXPECT_TRUE(made.boxes.empty());
}

TEST_F(ConsoleSetupTest, ABufferThatKeepsItsSizeStillGetsItsWindow) {
    calls.failCall("SetConsoleScreenBufferSize");
    EXPECT_TRUE(openConsoleWindow());
    const FakeWin32Calls::Outcome made = outcome();
    EXPECT_EQ(made.screen.size.y, 300);
    EXPECT_EQ(made.screen.window, (CellRectangle{0, 0, 79, 20}));
    EXPECT_EQ(made.debugOutput, "");
}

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
        FakeWin32Calls fresh;
        useFreshCalls(fresh);
        fresh.failCall(c.call, 2);
        EXPECT_TRUE(openConsoleWindow()) << c.call;
        const FakeWin32Calls::Outcome made = fresh.outcome();
        EXPECT_EQ(made.debugOutput, c.report);
        EXPECT_EQ(made.screen.window, (CellRectangle{0, 0, 79, 24})) << c.call;
        EXPECT_TRUE(made.windowVisible);
        EXPECT_TRUE(made.boxes.empty());
    }
    useFreshCalls(calls);
}

TEST_F(ConsoleSetupTest, SetConsoleRowsKeepsTheWindowWhenTheConsoleRefusesIt) {
    ASSERT_TRUE(openConsoleWindow());
    // Rows 0 to 2000 do not fit a 2000-row buffer; 40000 does not even fit
    // the coordinate and wraps.
    for (int rows : {2000, 40000}) {
        FakeWin32Calls fresh;
        useWin32Calls(fresh);
        fresh.allocConsole();
        fresh.setConsoleScreenBufferSize(FakeWin32Calls::outputHandle, CellCoordinate{80, 2000});
        setConsoleRows(rows);
        const FakeWin32Calls::Outcome after = fresh.outcome();
        EXPECT_EQ(after.debugOutput, "Orvane: (FAIL)SetConsoleWindowInfo: System text for 87.\r\n") << rows;
        EXPECT_EQ(after.screen.window, (CellRectangle{0, 0, 79, 24})) << rows;
    }
    useWin32Calls(calls);
}

TEST_F(ConsoleSetupTest, SetConsoleRowsMovesOnlyTheBottomEdge) {
    ASSERT_TRUE(openConsoleWindow());
    calls.setConsoleWindowInfo(FakeWin32Calls::outputHandle, true, CellRectangle{3, 100, 60, 140});
    setConsoleRows(7);
    EXPECT_EQ(outcome().screen.window, (CellRectangle{3, 100, 60, 107}));
}

TEST_F(ConsoleSetupTest, AReportWithoutSystemTextCarriesTheCode) {
    calls.withoutSystemTexts();
    calls.failCall("AllocConsole");
    calls.allocConsole();
    reportSystemError("AllocConsole");
    EXPECT_EQ(outcome().debugOutput, "Orvane: (FAIL)AllocConsole: error code 6\n");
}

TEST_F(ConsoleSetupTest, TheStartupNoteIsOneFixedText) {
    writeStartupNote();
    EXPECT_EQ(outcome().debugOutput,
              "Orvane: the \"no matching symbolic information\"messages\n"
              "        are normal and nothing to worry about.\n");
}

TEST_F(ConsoleSetupTest, TheWarningBoxBelongsToTheDesktopAndTheErrorBoxToNobody) {
    showWarningBox("Look out.");
    showErrorBox("Error: bad");
    EXPECT_EQ(boxesOf(outcome()), (std::vector<Box>{Box{FakeWin32Calls::desktopWindowHandle, "Look out.",
                                                        "Orvane application", 0x10030},
                                                    Box{WindowHandle{}, "Error: bad", "Error!", 0x40010}}));
}

}  // namespace
}  // namespace orvane
