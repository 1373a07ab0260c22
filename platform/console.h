// The console environment: what the process entry and the runner ask of the
// program's console, as intentions. Each system reaches them its own way:
//
//   - platform/win32/: the program is a windowed process that makes a
//     console window of its own, with the Win32 console calls;
//   - platform/posix/: the console is the terminal that the program runs
//     in, changed with escape sequences and terminal modes and given back as
//     the user had it at every way out.
//
// One of the two is built into the program. What each operation must show
// is stated here; how is the back end's own.
//
// The console reports its own troubles only through message boxes captioned
// "Orvane application" and through the debugger output; it never calls
// error() and never writes a report on the standard streams.
#ifndef ORVANE_PLATFORM_CONSOLE_H
#define ORVANE_PLATFORM_CONSOLE_H

#include <string>

namespace orvane {

// Gives the process its console: black on bright white, an 80-column window
// over a 2000-row buffer, the default title, echoed line-mode input, the
// control events routed to closeConsoleStreams, the standard streams bound
// to it, a window of 21 rows. True: the console is ready. False: set-up
// failed, the user has been shown a box that says why, and no stream is
// bound to a console. Called once, on the main thread, before any output.
bool openConsoleWindow();

// Keeps the window's left, top and right edges and puts its bottom row at
// top + rows (inclusive, so the window spans rows + 1 rows). A failure is
// reported on the debugger output and goes no further.
void setConsoleRows(int rows);

// Sets the console's title (its own copy of the text); whether that worked
// is not asked.
void setConsoleTitle(std::string title);

// A warning box captioned "Orvane application"; returns when it has been
// dismissed.
void showWarningBox(const char* text);

// The box with which the runner shows an error that escaped the program:
// captioned "Error!", no owner; returns when it has been dismissed.
void showErrorBox(const char* text);

// The fixed start-up note on the debugger output.
void writeStartupNote();

// Writes "Orvane: (FAIL)<callName>: <the system's text>" to the debugger
// output, for the system call that has just failed.
void reportSystemError(const char* callName);

// Retitles the console "Press [Enter] to exit" and waits for Enter; returns
// at once when standard input is at its end or fails, or when nobody is
// there to press it. A terminal, whose title may not show, has the prompt
// on its screen as well while it waits, and not after.
void pauseBeforeExit();

// Ends the output with a line feed and gives back the console's output and
// input, the first time it is called; every later call returns at once.
// Safe to call from the main thread and from a control event at the same
// time. A control event (the interrupt, break, close, log-off and shut-down
// events of the system) runs it and then ends the process by the event's
// own default action; where standard output can be redirected, only once
// the output holds whole lines.
void closeConsoleStreams();

// Writes out whatever standard output still holds. True when every byte
// written to standard output so far has reached its destination. Allocates
// nothing, so that a run that memory ran out in can still call it.
bool finishStandardOutput();

// Why standard output could not be written: the system's text for the first
// failure that finishStandardOutput found, without a line end.
std::string standardOutputFailure();

}  // namespace orvane

#endif
