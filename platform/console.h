// The console environment: the console set-up, the exit prompt and the
// closing of the console's streams.
//
// Written once on top of the console platform layer (console_platform.h):
// each step below is a call of that layer, so the same code makes a Win32
// console window and sets up a POSIX terminal.
//
// All of it reports its own troubles only through message boxes captioned
// "Orvane application" and through the debugger output; it never calls
// error() and never writes a report on the standard streams.
#ifndef ORVANE_PLATFORM_CONSOLE_H
#define ORVANE_PLATFORM_CONSOLE_H

#include <cstdint>
#include <string>

namespace orvane {

// Gives the process its console: made hidden, painted black on bright white,
// an 80 by 2000 buffer, titled, line-mode echoed input, the control handler
// registered, the standard streams re-bound to it, a window of 21 rows, then
// shown. True: the console is ready. False: set-up failed, the user has been
// shown a box that says why, and no stream is bound to a console.
// Called once, on the main thread, before any output.
bool openConsoleWindow();

// Keeps the window's left, top and right edges and puts its bottom row at
// top + rows (inclusive, so the window spans rows + 1 rows). A failure is
// reported on the debugger output and goes no further.
void setConsoleRows(int rows);

// Writes "Orvane: (FAIL)<callName>: <the system's text>" to the debugger
// output, for the platform call that has just failed.
void reportSystemError(const char* callName);

// A warning box captioned "Orvane application", owned by the desktop window;
// returns when it has been dismissed.
void showWarningBox(const char* text);

// The fixed start-up note on the debugger output.
void writeStartupNote();

// Retitles the console "Press [Enter] to exit" and waits for Enter; returns
// at once when standard input is at its end or fails.
void pauseBeforeExit();

// Sets the console's title (its own copy of the text); whether that worked
// is not asked.
void setConsoleTitle(std::string title);

// Ends the output with a line feed and closes the console's output and input
// handles, the first time it is called; every later call returns at once.
// Safe to call from the main thread and from the control routine at the
// same time.
void closeConsoleStreams();

// The console control routine: closes the streams for the interrupt (0),
// break (1), close (2), log-off (5) and shut-down (6) events, nothing for
// any other code, and returns false for every event so that the system's
// default handling ends the process.
bool consoleControlHandler(std::uint32_t event);

}  // namespace orvane

#endif
