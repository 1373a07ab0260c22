/*
 * Memory exhaustion ends a run by two routes that meet in finishOutOfMemory: a direct call that
 * returns the status, and a terminate handler that exits with it. The handler acts only once
 * endOnUncaughtOutOfMemory has installed it. Both share the flag behind the report.
 */
#include "platform/out_of_memory.h"

#include <atomic>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <new>

#include "platform/console.h"
#include "support/program_name.h"

namespace orvane {

namespace {

std::atomic_flag reported = ATOMIC_FLAG_INIT;
std::terminate_handler previousHandler = nullptr;

// Rethrows to learn the type. std::terminate can also run with no exception in flight, which gives
// null here.
bool currentExceptionIsOutOfMemory() {
    const std::exception_ptr current = std::current_exception();
    if (current == nullptr) return false;
    try {
        std::rethrow_exception(current);
    } catch (const std::bad_alloc&) {
        return true;
    } catch (...) {
        return false;
    }
}

[[noreturn]] void endOnTerminate() {
    if (currentExceptionIsOutOfMemory()) {
        // Nothing else of the process runs: its state is whatever the
        // failed allocation left.
        std::_Exit(finishOutOfMemory());
    }
    if (previousHandler != nullptr) previousHandler();
    std::abort();
}

}  // namespace

void reportOutOfMemory() {
    if (reported.test_and_set()) return;
    // Pieces that exist already: no text is built.
    std::cerr << programMessagePrefix() << "out of memory" << std::endl;
}

int finishOutOfMemory() {
    reportOutOfMemory();
    finishStandardOutput();
    return outOfMemoryStatus;
}

void endOnUncaughtOutOfMemory() {
    const std::terminate_handler previous = std::set_terminate(endOnTerminate);
    // A second call gets endOnTerminate itself back; keeping that would make the handler call
    // itself without end.
    if (previous != endOnTerminate) previousHandler = previous;
}

void resetOutOfMemoryReportForTesting() { reported.clear(); }

}  // namespace orvane
