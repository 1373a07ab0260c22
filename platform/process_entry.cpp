#include "platform/process_entry.h"

#include <iostream>
#include <new>
#include <string>

#include "orvane/platform/runner.h"
#include "platform/console.h"
#include "platform/out_of_memory.h"
#include "support/program_name.h"

namespace orvane {

namespace {

const int consoleSetupFailed = 2;

// The exit sequence, bound to the protected region: it runs when runMain
// returns and whenever the stack is unwound through the region.
class ExitSequence {
public:
    ExitSequence() = default;
    ExitSequence(const ExitSequence&) = delete;
    ExitSequence& operator=(const ExitSequence&) = delete;

    ~ExitSequence() {
        // Setting the title takes a little memory; without it the prompt is
        // skipped, and the console is still given back.
        try {
            pauseBeforeExit();
        } catch (const std::bad_alloc&) {
            reportOutOfMemory();
        }
        closeConsoleStreams();
    }
};

// A run whose output did not all arrive has not succeeded, whatever the
// program returned: say so on standard error, once, and fail the run.
int checkStandardOutput(int result) {
    if (finishStandardOutput()) return result;
    std::cerr << programMessagePrefix() << "cannot write standard output: " << standardOutputFailure()
              << std::endl;
    return result != 0 ? result : 1;
}

// runMain, with running out of memory as one more way for the program to
// fail: reported inside the protected region, so that the line shows in the
// console before the exit prompt.
int runMainUntilOutOfMemory() {
    try {
        return runMain();
    } catch (const std::bad_alloc&) {
        reportOutOfMemory();
        return outOfMemoryStatus;
    }
}

}  // namespace

int runProcess(const char* programPath) {
    setProgramName(programPath);
    endOnUncaughtOutOfMemory();
    try {
        if (!openConsoleWindow()) {
            showWarningBox("Orvane environment cannot initialize properly.  The program cannot run.");
            return consoleSetupFailed;
        }
        int result = 0;
        {
            ExitSequence exitSequence;
            writeStartupNote();
            result = runMainUntilOutOfMemory();
        }
        return checkStandardOutput(result);
    } catch (const std::bad_alloc&) {
        // Out of memory outside the program: while the console was set up,
        // or in the report of the output's fate.
        return finishOutOfMemory();
    }
}

}  // namespace orvane
