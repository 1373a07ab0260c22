// Control events on a POSIX terminal: the signals that stand for them.
//
//   SIGINT  (Ctrl+C)  the interrupt event, 0
//   SIGQUIT (Ctrl+\)  the break event, 1
//   SIGHUP  (hang-up) the close event, 2
//   SIGTERM           the shut-down event, 6
//
// The control routine runs inside the signal handler. When it returns false
// (not handled), the terminal is made sure to be as the user had it, and the
// signal's default action then ends the process, as if the routine had not
// been there.
#ifndef ORVANE_PLATFORM_POSIX_CONTROL_SIGNALS_H
#define ORVANE_PLATFORM_POSIX_CONTROL_SIGNALS_H

#include "platform/console_platform.h"

namespace orvane {

// From now on the four signals run `routine`. A signal that the process was
// started with ignored stays ignored. Null gives them their default action.
bool routeControlSignals(ControlRoutine routine);

// Whether the calling code runs inside the control signals' handler.
bool inControlSignalHandler();

}  // namespace orvane

#endif
