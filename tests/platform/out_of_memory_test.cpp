#include "platform/out_of_memory.h"

#include <gtest/gtest.h>

#include <new>

#include "support/program_name.h"
#include "tests/platform/console_fixture.h"

namespace orvane {
namespace {

[[noreturn]] void runOutOfMemory() { throw std::bad_alloc(); }

// A destructor may not throw: what it lets out ends in std::terminate.
struct FailsWhileDestroyed {
    ~FailsWhileDestroyed() { runOutOfMemory(); }
};

// Memory that ran out once may run out again on the way out: the process
// entry's handler has reported it, and then a std::bad_alloc escapes where
// nothing unwinds (a destructor of the exit sequence, say) and the terminate
// path ends the run. The line stands once on standard error all the same.
void reportThenEndWhereNothingUnwinds() {
    setProgramName("/usr/bin/json-demo");
    resetOutOfMemoryReportForTesting();
    endOnUncaughtOutOfMemory();
    try {
        runOutOfMemory();
    } catch (const std::bad_alloc&) {
        reportOutOfMemory();
    }
    { const FailsWhileDestroyed failing; }
}

using OutOfMemoryDeathTest = ConsoleFixture;
using OutOfMemoryTest = ConsoleFixture;

TEST_F(OutOfMemoryDeathTest, TheHandlerAndTheTerminatePathWriteTheLineOnce) {
    EXPECT_EXIT(reportThenEndWhereNothingUnwinds(), ::testing::ExitedWithCode(outOfMemoryStatus),
                "^json-demo: out of memory\n$");
}

// The same when the outer handler, the one for memory that ran out outside
// the program, ends the run after the inner one reported.
TEST_F(OutOfMemoryTest, TheInnerAndTheOuterHandlerWriteTheLineOnce) {
    setProgramName("json-demo");
    resetOutOfMemoryReportForTesting();
    ::testing::internal::CaptureStderr();
    reportOutOfMemory();
    EXPECT_EQ(finishOutOfMemory(), outOfMemoryStatus);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "json-demo: out of memory\n");
    resetOutOfMemoryReportForTesting();
    setProgramName(nullptr);
}

}  // namespace
}  // namespace orvane
