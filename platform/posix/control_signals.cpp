#include "platform/posix/control_signals.h"

#include <cerrno>
#include <csignal>

#include "platform/posix/terminal_session.h"

namespace orvane {

namespace {

struct SignalEvent {
    int signalNumber;
    std::uint32_t event;
};

const SignalEvent signalEvents[] = {
    {SIGINT, 0},
    {SIGQUIT, 1},
    {SIGHUP, 2},
    {SIGTERM, 6},
};

volatile std::sig_atomic_t handlerRunning = 0;
ControlRoutine volatile currentRoutine = nullptr;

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

extern "C" void onControlSignal(int signalNumber) {
    const int savedErrno = errno;
    std::uint32_t event = 0;
    for (const SignalEvent& entry : signalEvents) {
        if (entry.signalNumber == signalNumber) event = entry.event;
    }
    handlerRunning = 1;
    const ControlRoutine routine = currentRoutine;
    const bool handled = routine != nullptr && routine(event);
    handlerRunning = 0;
    if (!handled) {
        // The signal may have interrupted the main thread in the middle of
        // its own closing, after the once-only flag: the terminal is left as
        // the user had it all the same. Restoring does only what is still to
        // be done.
        restoreTerminal();
        endByDefaultAction(signalNumber);
    }
    errno = savedErrno;
}

}  // namespace

bool routeControlSignals(ControlRoutine routine) {
    currentRoutine = routine;
    bool allRouted = true;
    for (const SignalEvent& entry : signalEvents) {
        struct sigaction previous {};
        if (sigaction(entry.signalNumber, nullptr, &previous) != 0) {
            allRouted = false;
            continue;
        }
        // Started with the signal ignored (nohup, a background job): the
        // user meant it to be, and it stays so.
        if (previous.sa_handler == SIG_IGN) continue;

        struct sigaction action {};
        action.sa_handler = routine != nullptr ? onControlSignal : SIG_DFL;
        // One event at a time: the others wait until this one is over.
        sigemptyset(&action.sa_mask);
        for (const SignalEvent& other : signalEvents) sigaddset(&action.sa_mask, other.signalNumber);
        if (sigaction(entry.signalNumber, &action, nullptr) != 0) allRouted = false;
    }
    return allRouted;
}

bool inControlSignalHandler() { return handlerRunning != 0; }

}  // namespace orvane
