#include "platform/posix/control_signals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>

#include <unistd.h>

#include "platform/posix/standard_stream_buffers.h"
#include "platform/posix/terminal_session.h"

namespace orvane {

namespace {

// The signals that put the terminal back before they end the process; the
// control signals among them also stand for a console control event.
struct HandledSignal {
    int signalNumber;
    bool isControlEvent;
};

const HandledSignal handledSignals[] = {
    {SIGINT, true},    // Ctrl+C: the interrupt
    {SIGQUIT, true},   // Ctrl+\: the break
    {SIGHUP, true},    // the terminal hung up: the console closed
    {SIGTERM, true},   // the shut-down
    {SIGPIPE, false},  // the reader of standard output has gone
};

volatile std::sig_atomic_t handlerRunning = 0;
// Read inside the handler: a lock-free atomic is safe there.
std::atomic<ControlRoutine> currentRoutine{nullptr};
static_assert(std::atomic<ControlRoutine>::is_always_lock_free, "the handler reads the routine");

void endByDefaultAction(int signalNumber) {
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    sigaction(signalNumber, &defaultAction, nullptr);
    sigset_t thisSignal;
    sigemptyset(&thisSignal);
    sigaddset(&thisSignal, signalNumber);
    sigprocmask(SIG_UNBLOCK, &thisSignal, nullptr);
    raise(signalNumber);
}

// The control signal that waits for the line under way to end, or 0.
std::atomic<int> deferredSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler defers the signal");

// The signal's ending: the routine (for a control event), the terminal put
// back, the default action.
[[noreturn]] void endRun(int signalNumber, bool isControlEvent) {
    const ControlRoutine routine = currentRoutine;
    if (isControlEvent && routine != nullptr) routine();
    // The signal may have interrupted the main thread in the middle of its
    // own closing, after the once-only flag: the terminal is left as the
    // user had it all the same. Restoring does only what is still to be done.
    restoreTerminal();
    endByDefaultAction(signalNumber);
    // Never reached: the default action of every signal handled here ends
    // the process.
    std::_Exit(128 + signalNumber);
}

// Standard output has reached the line's end that the deferred signal waited
// for: the signal comes again, and finds it there.
void raiseDeferredSignal() { raise(deferredSignal.load()); }

// The line under way did not end in time: the signal ends the run with it
// cut.
extern "C" void onLineEndOverdue(int) {
    handlerRunning = 1;
    StandardOutputBuffer* output = standardOutputBuffer();
    if (output != nullptr) output->abandonLine();
    endRun(deferredSignal.load(), true);
}

// The signal waits until standard output stands at a line's end, or
// lineEndBoundSeconds have passed. The first signal that waits is the one
// that ends the run.
void deferToLineEnd(int signalNumber) {
    int none = 0;
    if (!deferredSignal.compare_exchange_strong(none, signalNumber)) return;
    struct sigaction overdue {};
    overdue.sa_handler = onLineEndOverdue;
    sigemptyset(&overdue.sa_mask);
    for (const HandledSignal& other : handledSignals) sigaddset(&overdue.sa_mask, other.signalNumber);
    sigaction(SIGALRM, &overdue, nullptr);
    alarm(lineEndBoundSeconds);
    standardOutputBuffer()->endAtLineEnd(raiseDeferredSignal);
}

extern "C" void onSignal(int signalNumber) {
    const int savedErrno = errno;
    // For the whole handler: what it writes is written in the way that is
    // safe here, also while it puts the terminal back.
    handlerRunning = 1;
    bool isControlEvent = false;
    for (const HandledSignal& entry : handledSignals) {
        if (entry.signalNumber == signalNumber) isControlEvent = entry.isControlEvent;
    }
    // A control event ends the run only where standard output holds whole
    // lines.
    StandardOutputBuffer* output = standardOutputBuffer();
    if (!isControlEvent || output == nullptr || output->takeForEnding()) endRun(signalNumber, isControlEvent);
    deferToLineEnd(signalNumber);
    handlerRunning = 0;
    errno = savedErrno;
}

// Gives the signal to onSignal, unless the process was started with it
// ignored (nohup, a background job): the user meant it to be, and it stays
// so. False if the signal's handling could not be read or set.
bool handleSignal(int signalNumber) {
    struct sigaction previous {};
    if (sigaction(signalNumber, nullptr, &previous) != 0) return false;
    if (previous.sa_handler == SIG_IGN) return true;

    struct sigaction action {};
    action.sa_handler = onSignal;
    // One signal at a time: the others wait until this one is over.
    sigemptyset(&action.sa_mask);
    for (const HandledSignal& other : handledSignals) sigaddset(&action.sa_mask, other.signalNumber);
    // A signal that waits for a line's end returns to the program, whose
    // reads and waits then go on as if it had not come.
    action.sa_flags = SA_RESTART;
    return sigaction(signalNumber, &action, nullptr) == 0;
}

}  // namespace

void restoreTerminalOnSignals() {
    for (const HandledSignal& entry : handledSignals) handleSignal(entry.signalNumber);
}

bool routeControlSignals(ControlRoutine routine) {
    currentRoutine = routine;
    bool allRouted = true;
    for (const HandledSignal& entry : handledSignals) {
        if (entry.isControlEvent && !handleSignal(entry.signalNumber)) allRouted = false;
    }
    return allRouted;
}

bool inSignalHandler() { return handlerRunning != 0; }

}  // namespace orvane
