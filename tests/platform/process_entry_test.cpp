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
bool programRan = false;

}  // namespace

int applicationMain() {
    programRan = true;
    return programBehaviour();
}

namespace {

using Calls = std::vector<std::string>;

const char* const startupNote =
    "OutputDebugStringA(Orvane: the \"no matching symbolic information\"messages\n"
    "        are normal and nothing to worry about.\n)";
const char* const warningBox =
    "MessageBoxA(desktop, Orvane environment cannot initialize properly.  The program cannot run., Orvane "
    "application, 0x10030)";

const Calls exitSequence = {"SetConsoleTitleA(Press [Enter] to exit)",
                            "fflush(stdin)",
                            "getc(stdin)",
                            "printf(\\n)",
                            "GetStdHandle(-11)",
                            "CloseHandle(output)",
                            "GetStdHandle(-10)",
                            "CloseHandle(input)"};

Calls joined(Calls first, const Calls& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

class ProcessEntryTest : public ConsoleFixture {
protected:
    void SetUp() override {
        ConsoleFixture::SetUp();
        programRan = false;
        programBehaviour = [] { return 0; };
    }
};

TEST_F(ProcessEntryTest, ANormalRunEndsWithTheExitPrompt) {
    programBehaviour = [this] {
        // The program runs after the note, with the console shown.
        EXPECT_EQ(platform.calls().back(), startupNote);
        return 0;
    };
    EXPECT_EQ(runProcess("json-demo"), 0);
    EXPECT_TRUE(programRan);
    EXPECT_EQ(callsAfter("ShowWindow(console, 5)"),
              joined(joined({startupNote}, exitSequence), {"FinishStandardOutput"}));
}

TEST_F(ProcessEntryTest, TheExitStatusIsTheProgramsResult) {
    programBehaviour = [] { return 7; };
    EXPECT_EQ(runProcess("json-demo"), 7);
}

TEST_F(ProcessEntryTest, AFailedSetUpShowsOnlyTheWarningBox) {
    struct Case {
        const char* failingCall;
        Calls boxesBeforeTheWarning;
    };
    for (const Case& c :
         {Case{"AllocConsole",
               {"MessageBoxA(no owner, Can't create console window., Orvane application, 0x0)"}},
          Case{"_fdopen",
               {"MessageBoxA(console, Critsec failed for TeeThread.  We're exiting., Orvane application, "
                "0x1010)"}}}) {
        RecordingConsolePlatform fresh;
        useConsolePlatform(fresh);
        resetConsoleStateForTesting();
        programRan = false;
        fresh.failCall(c.failingCall);
        EXPECT_NE(runProcess("json-demo"), 0) << c.failingCall;
        EXPECT_FALSE(programRan);
        EXPECT_EQ(fresh.callsStartingWith("MessageBoxA"), joined(c.boxesBeforeTheWarning, {warningBox}));
        // No note, no prompt, no closing.
        EXPECT_EQ(fresh.debugOutput(), "");
        EXPECT_EQ(fresh.callsStartingWith("getc"), Calls{});
        EXPECT_EQ(fresh.callsStartingWith("printf"), Calls{});
        EXPECT_EQ(fresh.calls().back(), warningBox);
    }
    useConsolePlatform(platform);
}

TEST_F(ProcessEntryTest, AnEscapedErrorIsBoxedAndThenThePromptComes) {
    programBehaviour = []() -> int { error("the scanner could not start"); };
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(runProcess("json-demo"), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Error: the scanner could not start\n");
    EXPECT_EQ(callsAfter(startupNote),
              joined(joined({"MessageBoxA(no owner, Error: the scanner could not start, Error!, 0x40010)"},
                            exitSequence),
                     {"FinishStandardOutput"}));
}

TEST_F(ProcessEntryTest, AnyOtherExceptionPassesButTheExitSequenceRunsOnTheWay) {
    programBehaviour = []() -> int { throw std::runtime_error("not ours"); };
    EXPECT_THROW(runProcess("json-demo"), std::runtime_error);
    EXPECT_EQ(callsAfter(startupNote), exitSequence);
    EXPECT_TRUE(platform.messageBoxes().empty());
}

TEST_F(ProcessEntryTest, RunningOutOfMemoryIsOneLineAndThenThePromptComes) {
    programBehaviour = []() -> int { throw std::bad_alloc(); };
    resetOutOfMemoryReportForTesting();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(runProcess("/usr/bin/json-demo"), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "json-demo: out of memory\n");
    EXPECT_EQ(callsAfter(startupNote), joined(exitSequence, {"FinishStandardOutput"}));
    EXPECT_TRUE(platform.messageBoxes().empty());
}

TEST_F(ProcessEntryTest, UnwrittenOutputFailsTheRunWithOneLine) {
    struct Case {
        std::function<int()> program;
        const char* programPath;
        int status;
        const char* errorText;
    };
    for (const Case& c : {
             Case{[] { return 0; }, "/usr/local/bin/json-demo", 1,
                  "json-demo: cannot write standard output: System text for 28.\n"},
             Case{[] { return 4; }, "json-demo", 4,
                  "json-demo: cannot write standard output: System text for 28.\n"},
             Case{[]() -> int { error("bad"); }, nullptr, 1,
                  "Error: bad\ncannot write standard output: System text for 28.\n"},
         }) {
        RecordingConsolePlatform fresh;
        useConsolePlatform(fresh);
        resetConsoleStateForTesting();
        fresh.setOutputFailure(28);
        programBehaviour = c.program;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(runProcess(c.programPath), c.status);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.errorText);
        // Reported after everything else the run does.
        EXPECT_EQ(fresh.calls().back(), "LocalFree");
        EXPECT_EQ(fresh.unfreedSystemTexts(), 0);
    }
    useConsolePlatform(platform);
}

}  // namespace
}  // namespace orvane
