// The process entry and the runner over the Windows console, on the fake of
// the Win32 calls: what a run shows, in what order, and how it ends.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "orvane/platform/runner.h"
#include "orvane/support/error.h"
#include "platform/out_of_memory.h"
#include "platform/process_entry.h"
#include "tests/platform/console_fixture.h"

namespace orvane {

namespace {

// What the program does in the current test, and whether it ran.
std::function<int()> programBehaviour = [] { return 0; };
// Set by applicationMain and cleared before a run that is expected to stop in set-up, so that a
// test can tell such a run from one that reached the program.
bool programRan = false;

}  // namespace

// The entry that runProcess calls for the program. It hands control to programBehaviour, and
// whatever that throws passes through here unchanged into runProcess, which the error tests rely
// on.
int applicationMain() {
    programRan = true;
    return programBehaviour();
}

namespace {

const char* const startupNote =
    "Orvane: the \"no matching symbolic information\"messages\n"
    "        are normal and nothing to worry about.\n";
const char* const warningText = "Orvane environment cannot initialize properly.  The program cannot run.";
const char* const promptTitle = "Press [Enter] to exit";

// The exit sequence ran: the prompt in the title, one character read, then
// the one line feed and the console's two handles closed.
void expectExitSequence(const FakeWin32Calls::Outcome& after) {
    EXPECT_EQ(after.title, promptTitle);
    EXPECT_EQ(after.charactersRead, 1);
    EXPECT_EQ(after.lineFeeds, 1);
    // Comparing whole vectors checks the order and the count as well: input closed before output,
    // or a handle closed twice, fails here.
    EXPECT_EQ(after.closedHandles,
              (std::vector<ConsoleHandle>{FakeWin32Calls::outputHandle, FakeWin32Calls::inputHandle}));
}

class ProcessEntryTest : public ConsoleFixture {
protected:
    void SetUp() override {
        ConsoleFixture::SetUp();
        programRan = false;
        // The behaviour is a global that outlives a test, and one test's lambda captures its
        // fixture, so a stale one could point at a fixture already destroyed.
        programBehaviour = [] { return 0; };
    }
};

TEST_F(ProcessEntryTest, ANormalRunEndsWithTheExitPrompt) {
    // These checks run only if runProcess calls the program, which is why programRan is checked
    // afterwards: otherwise a run that skipped the program would pass them silently.
    programBehaviour = [this] {
        // The program runs in the shown console, after the note.
        const FakeWin32Calls::Outcome during = outcome();
        EXPECT_TRUE(during.windowVisible);
        EXPECT_EQ(during.debugOutput, startupNote);
        EXPECT_EQ(during.title, "Orvane console");
        EXPECT_EQ(during.lineFeeds, 0);
        return 0;
    };
    EXPECT_EQ(runProcess("json-demo"), 0);
    EXPECT_TRUE(programRan);
    const FakeWin32Calls::Outcome after = outcome();
    expectExitSequence(after);
    EXPECT_TRUE(after.boxes.empty());
    // The output's fate is asked after the closing.
    EXPECT_EQ(after.outputChecks, 1);
}

TEST_F(ProcessEntryTest, TheExitStatusIsTheProgramsResult) {
    programBehaviour = [] { return 7; };
    EXPECT_EQ(runProcess("json-demo"), 7);
}

TEST_F(ProcessEntryTest, AFailedSetUpShowsOnlyTheWarningBox) {
    struct Case {
        const char* failingCall;
        const char* boxBeforeTheWarning;
    };
    // Set-up fails at two depths: before there is a console, and while the streams are being
    // bound. Either way set-up's own box comes first, then the warning, and the status is 2
    // without the program having run.
    for (const Case& c : {Case{"AllocConsole", "Can't create console window."},
                          Case{"_fdopen", "Critsec failed for TeeThread.  We're exiting."}}) {
        FakeWin32Calls fresh;
        useFreshCalls(fresh);
        programRan = false;
        fresh.failCall(c.failingCall);
        EXPECT_EQ(runProcess("json-demo"), 2) << c.failingCall;
        EXPECT_FALSE(programRan);
        const FakeWin32Calls::Outcome after = fresh.outcome();
        ASSERT_EQ(after.boxes.size(), 2u) << c.failingCall;
        EXPECT_EQ(after.boxes[0].text, c.boxBeforeTheWarning);
        EXPECT_EQ(after.boxes[1].text, warningText);
        EXPECT_EQ(after.boxes[1].owner, FakeWin32Calls::desktopWindowHandle);
        EXPECT_EQ(after.boxes[1].caption, "Orvane application");
        EXPECT_EQ(after.boxes[1].style, 0x10030u);
        // No note, no prompt, no closing.
        EXPECT_EQ(after.debugOutput, "");
        EXPECT_EQ(after.charactersRead, 0);
        EXPECT_EQ(after.lineFeeds, 0);
        EXPECT_TRUE(after.closedHandles.empty());
    }
    // The last `fresh` is already destroyed, so the fixture's own fake goes back in place before
    // the test ends.
    useFreshCalls(calls);
}

TEST_F(ProcessEntryTest, AnEscapedErrorIsBoxedAndThenThePromptComes) {
    // The return type is written out because a body without a return statement would deduce void,
    // which std::function<int()> does not accept.
    programBehaviour = []() -> int { error("the scanner could not start"); };
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(runProcess("json-demo"), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Error: the scanner could not start\n");
    const FakeWin32Calls::Outcome after = outcome();
    ASSERT_EQ(after.boxes.size(), 1u);
    EXPECT_EQ(after.boxes[0].owner, WindowHandle{});
    EXPECT_EQ(after.boxes[0].text, "Error: the scanner could not start");
    EXPECT_EQ(after.boxes[0].caption, "Error!");
    EXPECT_EQ(after.boxes[0].style, 0x40010u);
    // Shown before the prompt.
    EXPECT_EQ(after.boxes[0].titleThen, "Orvane console");
    expectExitSequence(after);
}

// This exception gets no status and no box: it reaches the caller as thrown. The prompt and the
// closing must therefore run during unwinding or before a rethrow; code placed plainly after the
// program call would be skipped.
TEST_F(ProcessEntryTest, AnyOtherExceptionPassesButTheExitSequenceRunsOnTheWay) {
    programBehaviour = []() -> int { throw std::runtime_error("not ours"); };
    EXPECT_THROW(runProcess("json-demo"), std::runtime_error);
    expectExitSequence(outcome());
    EXPECT_TRUE(outcome().boxes.empty());
}

TEST_F(ProcessEntryTest, RunningOutOfMemoryIsOneLineAndThenThePromptComes) {
    programBehaviour = []() -> int { throw std::bad_alloc(); };
    resetOutOfMemoryReportForTesting();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(runProcess("/usr/bin/json-demo"), 1);
    // The name in the line is the last part of the path: "/usr/bin/json-demo" gives "json-demo".
    // Unlike an escaped error, this shows no box.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "json-demo: out of memory\n");
    expectExitSequence(outcome());
    EXPECT_TRUE(outcome().boxes.empty());
}

TEST_F(ProcessEntryTest, UnwrittenOutputFailsTheRunWithOneLine) {
    struct Case {
        std::function<int()> program;
        const char* programPath;
        int status;
        const char* errorText;
    };
    // Lost output turns a status of 0 into 1 but leaves a failing status alone: 4 stays 4. In the
    // third case the program's error is printed first, then the output line, and the status is
    // still 1. A null path drops the name and colon in front.
    for (const Case& c : {
             Case{[] { return 0; }, "/usr/local/bin/json-demo", 1,
                  "json-demo: cannot write standard output: System text for 28.\n"},
             Case{[] { return 4; }, "json-demo", 4,
                  "json-demo: cannot write standard output: System text for 28.\n"},
             Case{[]() -> int { error("bad"); }, nullptr, 1,
                  "Error: bad\ncannot write standard output: System text for 28.\n"},
         }) {
        FakeWin32Calls fresh;
        useFreshCalls(fresh);
        fresh.setOutputFailure(28);
        programBehaviour = c.program;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(runProcess(c.programPath), c.status);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.errorText);
        const FakeWin32Calls::Outcome after = fresh.outcome();
        expectExitSequence(after);
        EXPECT_EQ(after.unfreedSystemTexts, 0);
    }
    useFreshCalls(calls);
}

}  // namespace
}  // namespace orvane
