#include "platform/posix/control_signals.h"

#include <atomic>
#include <cerrno>
#include <csignal>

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

extern "C" void onSignal(int signalNumber) {
    const int savedErrno = errno;
    // For the whole handler: what it writes is written in the way that is
    // safe here, also while it puts the terminal back.
    handlerRunning = 1;
    const ControlRoutine routine = currentRoutine;
    for (const HandledSignal& entry : handledSignals) {
        if (entry.signalNumber == signalNumber && entry.isControlEvent && routine != nullptr) routine();
    }
    // The signal may have interrupted the main thread in the middle of its
    // own closing, after the once-only flag: the terminal is left as the
    // user had it all the same. Restoring does only what is still to be done.
    restoreTerminal();
    endByDefaultAction(signalNumber);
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
