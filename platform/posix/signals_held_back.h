// Every signal held back for a scope of the calling thread: one that comes
// meanwhile waits, and its handler runs once the scope has ended.
#ifndef ORVANE_PLATFORM_POSIX_SIGNALS_HELD_BACK_H
#define ORVANE_PLATFORM_POSIX_SIGNALS_HELD_BACK_H

#include <csignal>

namespace orvane {

class SignalsHeldBack {
public:
    SignalsHeldBack() {
        sigset_t all;
        sigfillset(&all);
        sigprocmask(SIG_BLOCK, &all, &previous);
    }
    ~SignalsHeldBack() { sigprocmask(SIG_SETMASK, &previous, nullptr); }
    SignalsHeldBack(const SignalsHeldBack&) = delete;
    SignalsHeldBack& operator=(const SignalsHeldBack&) = delete;

private:
    sigset_t previous;
};

}  // namespace orvane

#endif
