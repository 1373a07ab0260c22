// The texts the console shows, the same on every system: both back ends
// (win32/, posix/) take them from here, so that a program shows the same
// captions, titles and notes wherever it runs.
#ifndef ORVANE_PLATFORM_CONSOLE_TEXTS_H
#define ORVANE_PLATFORM_CONSOLE_TEXTS_H

namespace orvane {
namespace console_text {

// The caption of the console's own boxes: its troubles and the warnings.
const char* const boxCaption = "Orvane application";

// The caption of the box that shows an error that escaped the program.
const char* const errorBoxCaption = "Error!";

// The title the console opens with.
const char* const defaultTitle = "Orvane console";

// The title at the end, while the console waits for Enter: it is the whole
// prompt in a console window; a terminal, whose title may not show, has it
// on the screen as well while it waits.
const char* const exitPrompt = "Press [Enter] to exit";

// The box shown when the standard streams cannot be bound to the console.
const char* const streamBindingFailure = "Critsec failed for TeeThread.  We're exiting.";

// The note written to the debugger output at start-up.
const char* const startupNote =
    "Orvane: the \"no matching symbolic information\"messages\n"
    "        are normal and nothing to worry about.\n";

// What a report of a failed system call on the debugger output begins with;
// the call's name, ": " and the system's text follow.
const char* const failedCallPrefix = "Orvane: (FAIL)";

}  // namespace console_text
}  // namespace orvane

#endif
