#include "platform/posix/terminal_session.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/posix/printable_text.h"
#include "platform/posix/signals_held_back.h"
#include "platform/posix/standard_stream_buffers.h"

namespace orvane {

namespace {

int console = -1;
bool inputIsTerminal = false;
int columnsAtStart = 0;
int rowsAtStart = 0;

// What has been changed, so that restoring does just that, once. Written by
// the main thread, read and cleared by the signal handler too.
volatile std::sig_atomic_t coloursChanged = 0;
volatile std::sig_atomic_t sizeRequested = 0;
volatile std::sig_atomic_t titlePushed = 0;
volatile std::sig_atomic_t inputModesChanged = 0;
volatile std::sig_atomic_t promptShown = 0;

struct termios userInputModes;
// Made ready before any change, so that the signal handler only writes it.
char sizeRestore[32] = "";
std::size_t sizeRestoreLength = 0;
// The colours text gets now, as an escape sequence ("" for the terminal's).
std::string currentColours;

bool isForegroundTerminal(int descriptor) {
    return ::isatty(descriptor) == 1 && ::tcgetpgrp(descriptor) == ::getpgrp();
}

bool isOpen(int descriptor) { return ::fcntl(descriptor, F_GETFD) != -1 || errno != EBADF; }

// Writes a text without its terminating NUL.
void writeLiteral(const char* text) { writeToConsole(text, std::strlen(text)); }

// Select Graphic Rendition: colours 0-7 and their bright kin 8-15.
std::string coloursSequence(TerminalColours colours) {
    const int foreground = static_cast<int>(colours.foreground);
    const int background = static_cast<int>(colours.background);
    const int foregroundCode = foreground < 8 ? 30 + foreground : 90 + foreground - 8;
    const int backgroundCode = background < 8 ? 40 + background : 100 + background - 8;
    return "\033[" + std::to_string(foregroundCode) + ";" + std::to_string(backgroundCode) + "m";
}

}  // namespace

void openTerminalSession() {
    // A placeholder opened read-only: writing to it fails as writing to a
    // closed descriptor does, and reading gives the end of input.
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        if (!isOpen(descriptor)) {
            const int placeholder = ::open("/dev/null", O_RDONLY);
            if (placeholder != descriptor && placeholder >= 0) ::close(placeholder);
        }
    }
    if (isForegroundTerminal(STDOUT_FILENO)) {
        console = STDOUT_FILENO;
    } else if (isForegroundTerminal(STDERR_FILENO)) {
        console = STDERR_FILENO;
    } else {
        console = -1;
    }
    inputIsTerminal = isForegroundTerminal(STDIN_FILENO);

    struct winsize size;
    if (console >= 0 && ::ioctl(console, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
        columnsAtStart = size.ws_col;
        rowsAtStart = size.ws_row;
        const int length =
            std::snprintf(sizeRestore, sizeof sizeRestore, "\033[8;%d;%dt", rowsAtStart, columnsAtStart);
        sizeRestoreLength = length > 0 ? static_cast<std::size_t>(length) : 0;
    }
}

int consoleDescriptor() { return console; }

bool consoleInputAvailable() { return console >= 0 && inputIsTerminal; }

int initialColumns() { return columnsAtStart; }

int initialRows() { return rowsAtStart; }

void writeToConsole(const char* text, std::size_t length) {
    if (console < 0) return;
    pushStandardOutput();
    while (length > 0) {
        const ssize_t written = ::write(console, text, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        text += written;
        length -= static_cast<std::size_t>(written);
    }
}

void setTextColours(TerminalColours colours) {
    if (console < 0) return;
    currentColours = coloursSequence(colours);
    coloursChanged = 1;
    writeToConsole(currentColours.data(), currentColours.size());
}

void paintFromCursor(TerminalColours colours) {
    if (console < 0) return;
    coloursChanged = 1;
    // Erasing fills with the current background colour.
    const std::string paint =
        coloursSequence(colours) + "\033[J" + (currentColours.empty() ? "\033[0m" : currentColours);
    writeToConsole(paint.data(), paint.size());
}

void requestWindowSize(int columns, int rows) {
    // A terminal that did not tell its size could not be given it back.
    if (console < 0 || sizeRestoreLength == 0) return;
    sizeRequested = 1;
    const std::string request = "\033[8;" + std::to_string(rows) + ";" + std::to_string(columns) + "t";
    writeToConsole(request.data(), request.size());
}

void setWindowTitle(const char* title) {
    if (console < 0) return;
    if (titlePushed == 0) {
        writeLiteral("\033[22;0t");
        titlePushed = 1;
    }
    std::string sequence = "\033]2;";
    for (const char* c = title; *c != '\0'; ++c) sequence += printableCharacter(*c);
    sequence += '\a';
    writeToConsole(sequence.data(), sequence.size());
}

bool setLineModeInput() {
    if (!inputIsTerminal) {
        errno = ENOTTY;
        return false;
    }
    struct termios modes;
    if (::tcgetattr(STDIN_FILENO, &modes) != 0) return false;
    if (inputModesChanged == 0) userInputModes = modes;

    // Processed by the terminal: Ctrl+C interrupts, Ctrl+\ breaks, Enter
    // ends a line.
    modes.c_lflag |= ISIG;
    modes.c_cc[VINTR] = 0x03;
    modes.c_cc[VQUIT] = 0x1C;
    modes.c_iflag |= ICRNL;
    modes.c_iflag &= ~static_cast<tcflag_t>(IGNCR | INLCR);
    // A whole line at a time, echoed as it is typed.
    modes.c_lflag |= ICANON | ECHO | ECHOE | ECHOK;
    if (::tcsetattr(STDIN_FILENO, TCSANOW, &modes) != 0) return false;
    inputModesChanged = 1;
    return true;
}

void showPromptBelowCursor(const char* text) {
    if (console < 0) return;
    std::string prompt;
    for (const char* c = text; *c != '\0'; ++c) prompt += printableCharacter(*c);
    // A prompt that wrapped would take a second line, which the cursor's
    // line could not be found above again.
    const auto columns = static_cast<std::size_t>(columnsAtStart);
    if (columns > 0 && prompt.size() >= columns) prompt.resize(columns - 1);
    // Index (which scrolls at the bottom) and back up: there is a line below,
    // and the cursor is where it was, column and all. Then the cursor is
    // saved, the prompt written at the start of that line, and the cursor
    // put back.
    const std::string sequence = "\033D\033[A\0337\033[B\r" + prompt + "\0338";
    promptShown = 1;
    writeToConsole(sequence.data(), sequence.size());
}

void erasePrompt() {
    if (promptShown == 0) return;
    promptShown = 0;
    // Enter has taken the cursor to the start of the prompt's line; at the
    // end of input it is still on the line above. Either way the prompt is
    // below it.
    writeLiteral("\033[J");
}

WaitEnd waitForEnter() {
    char byte = 0;
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, &byte, 1);
        // A signal whose handler returned is no reason to stop waiting.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return WaitEnd::readFailed;
        if (got == 0) return WaitEnd::inputEnded;
        if (byte == '\n' || byte == '\r') return WaitEnd::lineTyped;
    }
}

bool standardDescriptorsOpen() {
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        if (::fcntl(descriptor, F_GETFD) == -1) return false;
    }
    return true;
}

void restoreAppearance() {
    // What standard output holds goes first, while a signal can still end a
    // write that waits for a slow reader.
    pushStandardOutput();
    // Each change is marked undone and then undone: a signal between the two
    // would find nothing left to do and end the process with the change
    // still in place.
    const SignalsHeldBack held;
    if (coloursChanged != 0) {
        coloursChanged = 0;
        promptShown = 0;
        // The colours off, and the painted rest of the screen (and a prompt
        // on it) cleared in the terminal's own.
        writeLiteral("\033[0m\033[J");
    }
    if (promptShown != 0) {
        promptShown = 0;
        writeLiteral("\033[J");
    }
    if (sizeRequested != 0) {
        sizeRequested = 0;
        writeToConsole(sizeRestore, sizeRestoreLength);
    }
    if (titlePushed != 0) {
        titlePushed = 0;
        writeLiteral("\033[23;0t");
    }
}

void restoreInputModes() {
    const SignalsHeldBack held;
    if (inputModesChanged == 0) return;
    inputModesChanged = 0;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &userInputModes);
}

void restoreTerminal() {
    restoreAppearance();
    restoreInputModes();
}

}  // namespace orvane
