// The terminal that serves as the program's console, and what has been
// changed on it, so that it can be left as the user had it.
//
// The console is the terminal that standard output shows, or failing that
// the one standard error shows, provided the program runs in that terminal's
// foreground. Escape sequences go only to that descriptor, so a redirected
// stream never gets one. Input is read from the console only when standard
// input is that same kind of terminal; otherwise nothing waits for a person.
//
// The restoring functions are async-signal-safe: the handler of the signals
// in control_signals.h runs them. They hold signals back while they run, so
// that a signal that comes meanwhile finds them done.
#ifndef ORVANE_PLATFORM_POSIX_TERMINAL_SESSION_H
#define ORVANE_PLATFORM_POSIX_TERMINAL_SESSION_H

#include <cstddef>

namespace orvane {

// Finds the console and notes the terminal's size and input modes. Gives
// descriptors 0 to 2, if any is closed, a placeholder that fails as a closed
// one does, so that no file opened later takes a standard stream's place.
void openTerminalSession();

// The console's descriptor, or -1 when the program has no terminal.
int consoleDescriptor();
// Whether a person at the console can answer: standard input is a terminal
// and there is a console to show the question.
bool consoleInputAvailable();
// The terminal's size when the session opened; 0 when unknown.
int initialColumns();
int initialRows();

// Writes to the console, after whatever standard output still holds (so
// that the two arrive in order); nothing without a console.
// Async-signal-safe.
void writeToConsole(const char* text, std::size_t length);

// The sixteen colours of a terminal, by their colour numbers.
enum class TerminalColour {
    black = 0,
    red = 1,
    green = 2,
    yellow = 3,
    blue = 4,
    magenta = 5,
    cyan = 6,
    white = 7,
    brightBlack = 8,
    brightWhite = 15,
};

struct TerminalColours {
    TerminalColour foreground;
    TerminalColour background;
};

// The colours that text gets from now on.
void setTextColours(TerminalColours colours);
// Paints from the cursor to the end of the screen in `colours`, and then
// goes back to the colours of setTextColours (or the terminal's own).
void paintFromCursor(TerminalColours colours);
// Asks the terminal for a text area of that size; a terminal may ignore it.
// Nothing is asked of a terminal whose own size is unknown, since that size
// could not be asked for again at the end.
void requestWindowSize(int columns, int rows);
// Sets the window title, keeping the user's on the terminal's title stack.
void setWindowTitle(const char* title);
// Switches standard input to echoed line mode, with Ctrl+C as the interrupt
// and Ctrl+\ as the quit signal. False when standard input is not a
// terminal of the foreground.
bool setLineModeInput();
// Shows `text` on the line below the cursor, where what is typed does not
// reach it, and leaves the cursor where it was; restoring erases it.
void showPromptBelowCursor(const char* text);
// Erases the prompt of showPromptBelowCursor, after Enter as well as
// before.
void erasePrompt();

// How a wait for Enter ended.
enum class WaitEnd { lineTyped, inputEnded, readFailed };
// Reads standard input until a line end, the input's end or a failed read.
// A signal that interrupts the read does not end the wait.
WaitEnd waitForEnter();

// Whether descriptors 0 to 2 are all open (a placeholder counts).
bool standardDescriptorsOpen();

// Colours reset (and the prompt erased), the user's title back, the size
// asked for again.
void restoreAppearance();
// The input modes as they were.
void restoreInputModes();
// Both: the terminal as the user had it.
void restoreTerminal();

}  // namespace orvane

#endif
