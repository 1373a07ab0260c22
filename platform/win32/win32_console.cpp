// The console on Windows: the program is a windowed process, which the
// system starts without a console, and it makes a console window of its own.
// Everything here is a sequence of calls through the seam of win32_calls.h,
// in the order the console needs them; their failures are shown in message
// boxes and reported on the debugger output, never on the standard streams.
#include <atomic>
#include <string>

#include "platform/console.h"
#include "platform/console_texts.h"
#include "platform/win32/win32_calls.h"
#include "platform/win32/win32_console.h"

namespace orvane {

namespace {

const std::uint32_t consoleFailureBox = win32::mbOk;
const std::uint32_t rebindingFailureBox = win32::mbSystemModal | win32::mbIconError;
const std::uint32_t warningBox = win32::mbOk | win32::mbIconWarning | win32::mbSetForeground;
const std::uint32_t errorBox = win32::mbOk | win32::mbIconError | win32::mbTopmost;

// Black text on a bright white background: every background bit, no
// foreground bit.
const std::uint16_t blackOnBrightWhite =
    win32::backgroundBlue | win32::backgroundGreen | win32::backgroundRed | win32::backgroundIntensity;

const CellCoordinate bufferSize{80, 2000};
const CellRectangle firstWindow{0, 0, 79, 24};
const int workingRows = 20;

// Processed by the system (Ctrl+C is a control event), a whole line at a
// time, echoed, and window-size changes reported as input events.
const std::uint32_t lineModeInput =
    win32::enableProcessedInput | win32::enableLineInput | win32::enableEchoInput | win32::enableWindowInput;

const std::uint32_t systemMessageFlags =
    win32::formatMessageFromSystem | win32::formatMessageIgnoreInserts | win32::formatMessageAllocateBuffer;

// Read from the control routine too, which runs on a thread of the
// system's: an atomic pointer is safe there.
std::atomic<Win32Calls*> currentCalls{nullptr};

// The console's process-wide state, written by set-up only.
struct ConsoleState {
    // Hidden and shown by set-up, and the owner of its failure box.
    WindowHandle consoleWindow;
    // Every screen-buffer call goes to it.
    ConsoleHandle consoleOutput;
    // Made by set-up and taken by nobody; deleted only when set-up fails.
    LockHandle consoleLock;
};

ConsoleState state;

// Set by the first closeConsoleStreams and never cleared. The main thread
// and the control routine share nothing else.
std::atomic_flag streamsClosed = ATOMIC_FLAG_INIT;

// The system's code of the first failure that finishStandardOutput found.
std::atomic<std::uint32_t> outputFailure{0};

// The cells to colour: the buffer's, from the sizes the query read. A query
// that failed read nothing, and then no cell is coloured.
std::uint32_t bufferCellCount(const ScreenBufferInfo& info) {
    const int cells = int{info.size.x} * int{info.size.y};
    return cells > 0 ? static_cast<std::uint32_t>(cells) : 0;
}

// One standard stream bound to the console: a text-mode descriptor for the
// console handle, a stream on it that takes the standard stream's place,
// and no buffering. False when the runtime gives no descriptor or no stream,
// or cannot put the stream in place.
bool rebindStandardStream(Win32Calls& calls, ConsoleHandle handle, const char* mode, StandardStream which) {
    const int descriptor = calls.openOsfHandle(handle, win32::openText);
    if (descriptor == -1) return false;
    const StreamHandle stream = calls.fdopen(descriptor, mode);
    if (stream.isNull()) return false;
    if (!calls.replaceStandardStream(which, stream)) return false;
    calls.setUnbuffered(which);
    return true;
}

// The part of set-up that is undone when any of it fails: the lock, the
// standard streams bound to the console, its working height, the window
// shown. Stops at the first step that fails; lockMade tells the undoing
// whether there is a lock to delete.
bool bindStandardStreams(Win32Calls& calls, bool& lockMade) {
    if (!calls.initializeCriticalSection(state.consoleLock)) return false;
    lockMade = true;
    if (!rebindStandardStream(calls, state.consoleOutput, "w", StandardStream::output)) return false;
    if (!rebindStandardStream(calls, calls.getStdHandle(StandardDevice::error), "w", StandardStream::error)) {
        return false;
    }
    if (!rebindStandardStream(calls, calls.getStdHandle(StandardDevice::input), "r", StandardStream::input)) {
        return false;
    }
    // The formatted stream objects keep going through the re-bound streams,
    // so everything printed shows in the console at once, with no flush.
    calls.syncWithStdio(true);
    setConsoleRows(workingRows);
    calls.showWindow(state.consoleWindow, ShowCommand::show);
    return true;
}

// The system's text for `code` without the line end it carries, or the code
// itself when the system has none.
std::string systemText(std::uint32_t code) {
    Win32Calls& calls = win32Calls();
    char* text = calls.formatMessage(systemMessageFlags, code, win32::langUserDefault);
    if (text == nullptr) return "error code " + std::to_string(code);
    std::string trimmed = text;
    calls.localFree(text);
    while (!trimmed.empty() && (trimmed.back() == '\n' || trimmed.back() == '\r' || trimmed.back() == ' ')) {
        trimmed.pop_back();
    }
    return trimmed;
}

}  // namespace

Win32Calls& win32Calls() {
    Win32Calls* calls = currentCalls.load();
    if (calls == nullptr) {
        calls = &systemWin32Calls();
        currentCalls.store(calls);
    }
    return *calls;
}

void useWin32Calls(Win32Calls& calls) { currentCalls.store(&calls); }

bool openConsoleWindow() {
    Win32Calls& calls = win32Calls();

    if (!calls.allocConsole()) {
        calls.messageBox(WindowHandle{}, "Can't create console window.", console_text::boxCaption,
                         consoleFailureBox);
        return false;
    }
    state.consoleWindow = calls.getConsoleWindow();
    if (state.consoleWindow.isNull()) {
        // The console made above stays.
        calls.messageBox(WindowHandle{}, "Can't find console window.", console_text::boxCaption,
                         consoleFailureBox);
        return false;
    }
    // Hidden while it is configured.
    calls.showWindow(state.consoleWindow, ShowCommand::hide);
    state.consoleOutput = calls.getStdHandle(StandardDevice::output);

    // The configuring calls' results are ignored: a console that takes only
    // some of them is still one the program can run in.
    ScreenBufferInfo info;
    if (!calls.getConsoleScreenBufferInfo(state.consoleOutput, info)) {
        reportSystemError("GetConsoleScreenBufferInfo");
    }
    calls.fillConsoleOutputAttribute(state.consoleOutput, blackOnBrightWhite, bufferCellCount(info),
                                     info.cursorPosition);
    calls.setConsoleTextAttribute(state.consoleOutput, blackOnBrightWhite);
    // The buffer first: the window must fit inside it.
    calls.setConsoleScreenBufferSize(state.consoleOutput, bufferSize);
    calls.setConsoleWindowInfo(state.consoleOutput, true, firstWindow);
    calls.setConsoleTitle(console_text::defaultTitle);
    calls.setConsoleMode(calls.getStdHandle(StandardDevice::input), lineModeInput);
    calls.setConsoleCtrlHandler(consoleControlHandler, true);

    bool lockMade = false;
    if (bindStandardStreams(calls, lockMade)) return true;

    if (lockMade) calls.deleteCriticalSection(state.consoleLock);
    calls.messageBox(state.consoleWindow, console_text::streamBindingFailure, console_text::boxCaption,
                     rebindingFailureBox);
    // The console window goes with it. The control routine stays registered.
    calls.freeConsole();
    return false;
}

void setConsoleRows(int rows) {
    Win32Calls& calls = win32Calls();
    ScreenBufferInfo info;
    if (!calls.getConsoleScreenBufferInfo(state.consoleOutput, info)) {
        reportSystemError("GetConsoleScreenBufferInfo");
        return;
    }
    CellRectangle window = info.window;
    // Stored as a 16-bit coordinate, as the console keeps it; a count that
    // does not fit wraps, and the console then refuses the rectangle.
    window.bottom = static_cast<std::int16_t>(window.top + rows);
    if (!calls.setConsoleWindowInfo(state.consoleOutput, true, window)) {
        reportSystemError("SetConsoleWindowInfo");
    }
}

// The title is taken by value: the operation's interface gives it its own copy.
void setConsoleTitle(std::string title) {  // NOLINT(performance-unnecessary-value-param)
    win32Calls().setConsoleTitle(title.c_str());
}

void showWarningBox(const char* text) {
    Win32Calls& calls = win32Calls();
    calls.messageBox(calls.getDesktopWindow(), text, console_text::boxCaption, warningBox);
}

void showErrorBox(const char* text) {
    win32Calls().messageBox(WindowHandle{}, text, console_text::errorBoxCaption, errorBox);
}

void writeStartupNote() { win32Calls().outputDebugString(console_text::startupNote); }

void reportSystemError(const char* callName) {
    Win32Calls& calls = win32Calls();
    // Read first: any later call may change the last-error code.
    const std::uint32_t code = calls.getLastError();
    char* text = calls.formatMessage(systemMessageFlags, code, win32::langUserDefault);

    calls.outputDebugString(console_text::failedCallPrefix);
    calls.outputDebugString(callName);
    calls.outputDebugString(": ");
    if (text != nullptr) {
        // The system's text ends in a line break of its own.
        calls.outputDebugString(text);
        calls.localFree(text);
    } else {
        // No text for this code: the code itself, on a line of its own as
        // the system's texts are.
        calls.outputDebugString(("error code " + std::to_string(code) + "\n").c_str());
    }
}

void pauseBeforeExit() {
    Win32Calls& calls = win32Calls();
    setConsoleTitle(console_text::exitPrompt);
    calls.flushStandardInput();
    // Input arrives a line at a time, so this returns when Enter is pressed.
    // What was read, and the end of input or a read error, are all ignored.
    calls.getStandardInputCharacter();
}

void closeConsoleStreams() {
    if (streamsClosed.test_and_set()) return;
    Win32Calls& calls = win32Calls();
    calls.printLineFeed();
    calls.closeHandle(calls.getStdHandle(StandardDevice::output));
    // Also the handle under the re-bound standard input: closed once, here.
    // Standard error's handle and the console itself stay until the end.
    calls.closeHandle(calls.getStdHandle(StandardDevice::input));
}

bool consoleControlHandler(std::uint32_t event) {
    switch (event) {
        case win32::ctrlCEvent:
        case win32::ctrlBreakEvent:
        case win32::ctrlCloseEvent:
        case win32::ctrlLogoffEvent:
        case win32::ctrlShutdownEvent:
            closeConsoleStreams();
            break;
        default:
            break;
    }
    // Not handled: the event goes on to the system's default handling, which
    // ends the process.
    return false;
}

bool finishStandardOutput() {
    const std::uint32_t failure = win32Calls().finishStandardOutput();
    if (failure == 0) return true;
    std::uint32_t none = 0;
    outputFailure.compare_exchange_strong(none, failure);
    return false;
}

std::string standardOutputFailure() { return systemText(outputFailure.load()); }

void resetWin32ConsoleForTesting() {
    state = ConsoleState{};
    streamsClosed.clear();
    outputFailure.store(0);
}

}  // namespace orvane
