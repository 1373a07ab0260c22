// Control events on a POSIX terminal: the signals that stand for them.
//
//   SIGINT  (Ctrl+C)  the interrupt
//   SIGQUIT (Ctrl+\)  the break
//   SIGHUP  (hang-up) the console closed
//   SIGTERM           the shut-down
//
// The control routine runs inside the signal handler; then the terminal is
// made sure to be as the user had it, and the signal's default action ends
// the process, as if the routine had not been there. SIGPIPE (the reader of
// standard output has gone) is no control event, but it too puts the
// terminal back before it ends the process.
//
// A control signal ends the run only where standard output holds whole
// lines (standard_output_buffer.h): at once when no line has gone out in
// part, else once the line under way has gone out to its end, but at most
// lineEndBoundSeconds after the signal (SIGALRM marks the bound), with the
// line then left cut. A reader that takes no bytes at all holds the ending
// up, as it would hold up the closing's line feed.
#ifndef ORVANE_PLATFORM_POSIX_CONTROL_SIGNALS_H
#define ORVANE_PLATFORM_POSIX_CONTROL_SIGNALS_H

namespace orvane {

// How long a control signal waits at most for the line under way to end.
const unsigned lineEndBoundSeconds = 1;

// From now on each of the signals above puts the terminal back before its
// default action ends the process. Called before anything on the terminal
// is changed, so that no signal can end the process with the change still
// in place. A signal that the process was started with ignored stays
// ignored.
void restoreTerminalOnSignals();

// What a control signal runs first. It must be async-signal-safe.
using ControlRoutine = void (*)();

// From now on the four control signals run `routine` first (null: none).
// False if a signal's handling could not be set.
bool routeControlSignals(ControlRoutine routine);

// Whether the calling code runs inside the handler of the signals above.
bool inSignalHandler();

}  // namespace orvane

#endif
