// The console on a POSIX system: the terminal that the program runs in (see
// terminal_session.h for which one that is). Set-up changes it with escape
// sequences and terminal modes, and every way out gives it back as the user
// had it: the closing of the streams, a control signal, an exception that
// nothing caught, exit().
//
// Message boxes are framed blocks on the terminal; the debugger output is
// the system log.
#include <syslog.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>

#include "platform/console.h"
#include "platform/console_texts.h"
#include "platform/posix/control_signals.h"
#include "platform/posix/signals_held_back.h"
#include "platform/posix/standard_stream_buffers.h"
#include "platform/posix/terminal_message_box.h"
#include "platform/posix/terminal_session.h"

namespace orvane {

namespace {

const TerminalColours blackOnBrightWhite{TerminalColour::black, TerminalColour::brightWhite};

// The text area asked for: 80 columns, first 25 rows over a buffer of 2000,
// then the working height.
const int windowColumns = 80;
const int firstWindowRows = 25;
const int bufferRows = 2000;
const int workingRows = 20;

// Set by the first closeConsoleStreams and never cleared. The main thread
// and the signal handler share nothing else of it.
std::atomic_flag streamsClosed = ATOMIC_FLAG_INIT;
static_assert(ATOMIC_BOOL_LOCK_FREE == 2, "the signal handler tests and sets the flag");

// The debugger output's line not yet ended: the log takes whole lines.
std::string debugLine;

std::terminate_handler previousTerminateHandler = nullptr;

// An exception that nothing caught ends the process without unwinding:
// the terminal is put back first.
[[noreturn]] void restoreTerminalThenTerminate() {
    restoreTerminal();
    if (previousTerminateHandler != nullptr) previousTerminateHandler();
    std::abort();
}

// The debugger output is the system log at debug priority, a line per
// message: dropped when nothing listens, as a debugger's output is without
// a debugger.
void writeDebugOutput(const char* text) {
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c == '\n') {
            syslog(LOG_USER | LOG_DEBUG, "%s", debugLine.c_str());
            debugLine.clear();
        } else {
            debugLine += *c;
        }
    }
}

}  // namespace

bool openConsoleWindow() {
    openTerminalSession();
    // Before anything on the terminal changes, every way out is made to
    // change it back.
    restoreTerminalOnSignals();
    previousTerminateHandler = std::set_terminate(restoreTerminalThenTerminate);
    std::atexit(restoreTerminal);

    paintFromCursor(blackOnBrightWhite);
    setTextColours(blackOnBrightWhite);
    requestWindowSize(windowColumns, firstWindowRows);
    setConsoleTitle(console_text::defaultTitle);
    // Without a terminal on standard input there is no line mode to set,
    // and nobody to type.
    setLineModeInput();
    routeControlSignals(closeConsoleStreams);

    // The standard streams are the terminal's already; set-up fails only
    // when one of their descriptors cannot be had at all.
    if (!standardDescriptorsOpen()) {
        showTerminalMessageBox(console_text::boxCaption, console_text::streamBindingFailure);
        restoreTerminal();
        return false;
    }
    installStandardOutputBuffer();
    installStandardErrorBuffer();
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    std::setvbuf(stdin, nullptr, _IONBF, 0);
    std::ios_base::sync_with_stdio(true);
    setConsoleRows(workingRows);
    return true;
}

void setConsoleRows(int rows) {
    // The window spans rows + 1 rows from the top of the buffer, and must
    // lie inside it.
    if (rows < 0 || rows >= bufferRows) {
        errno = EINVAL;
        reportSystemError("setConsoleRows");
        return;
    }
    requestWindowSize(windowColumns, rows + 1);
}

// The title is taken by value: the operation's interface gives it its own copy.
void setConsoleTitle(std::string title) {  // NOLINT(performance-unnecessary-value-param)
    setWindowTitle(title.c_str());
}

void showWarningBox(const char* text) { showTerminalMessageBox(console_text::boxCaption, text); }

void showErrorBox(const char* text) { showTerminalMessageBox(console_text::errorBoxCaption, text); }

void writeStartupNote() { writeDebugOutput(console_text::startupNote); }

void reportSystemError(const char* callName) {
    // Read first: anything else may change errno.
    const int code = errno;
    writeDebugOutput(console_text::failedCallPrefix);
    writeDebugOutput(callName);
    writeDebugOutput(": ");
    writeDebugOutput(std::strerror(code));
    writeDebugOutput("\n");
}

void pauseBeforeExit() {
    setConsoleTitle(console_text::exitPrompt);
    // Only a person at the console can press Enter: without one, nothing
    // waits, and nothing is asked.
    if (!consoleInputAvailable()) return;
    // Many terminals show no title (a text console, a multiplexer's status
    // line, a serial line): the prompt is on the screen as well while the
    // program waits, and gone once the wait is over, so that the screen
    // ends as a console window's body does.
    showPromptBelowCursor(console_text::exitPrompt);
    waitForEnter();
    erasePrompt();
    // The rest of the line read is dropped, as a console window's input goes
    // with the window; left in the terminal, the shell would read it as a
    // command.
    ::tcflush(STDIN_FILENO, TCIFLUSH);
}

void closeConsoleStreams() {
    if (streamsClosed.test_and_set()) return;
    // Nothing ends the run in the middle of its closing: a signal that comes
    // meanwhile ends it once the line feed is out and the terminal is back.
    const SignalsHeldBack held;
    // The signal handler may run this, where only write(2) may: the line
    // feed goes straight to the descriptor, after what standard output holds.
    pushStandardOutput();
    StandardOutputBuffer* output = standardOutputBuffer();
    if (output != nullptr) {
        output->writeThrough("\n", 1);
    } else {
        while (::write(STDOUT_FILENO, "\n", 1) < 0 && errno == EINTR) {
        }
    }
    // The descriptors stay open until the process ends (the run still
    // checks and reports its output after the closing); giving the console
    // back gives the terminal back as it was.
    restoreAppearance();
    restoreInputModes();
}

bool finishStandardOutput() {
    StandardOutputBuffer* output = standardOutputBuffer();
    if (output == nullptr) return true;
    output->push();
    return output->failure() == 0;
}

std::string standardOutputFailure() {
    const StandardOutputBuffer* output = standardOutputBuffer();
    return std::strerror(output != nullptr ? static_cast<int>(output->failure()) : 0);
}

}  // namespace orvane
