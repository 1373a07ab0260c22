// Console set-up: openConsoleWindow and the small operations it is made of.
#include <string>

#include "platform/console.h"
#include "platform/console_platform.h"
#include "platform/console_state.h"
#include "platform/system_message.h"

namespace orvane {

namespace {

const char* const boxCaption = "Orvane application";
const char* const defaultTitle = "Orvane console";

// Message box styles.
const std::uint32_t boxOk = 0x0;
const std::uint32_t boxCritsecFailure = 0x1010;  // system-modal, error icon
const std::uint32_t boxWarning = 0x10030;        // OK, warning icon, to the foreground

// Black text on a bright white background: all four background bits.
const std::uint16_t blackOnBrightWhite = 0xF0;

const CellCoordinate bufferSize{80, 2000};
const CellRectangle firstWindow{0, 0, 79, 24};
const int workingRows = 20;

// Processed, line-at-a-time, echoed input that reports window-size changes.
const std::uint32_t lineModeInput = 1 | 2 | 4 | 8;

// The count of step 6: the buffer's cells, from the sizes the query read.
// A query that failed read nothing, and then no cell is filled.
std::uint32_t bufferCellCount(const ScreenBufferInfo& info) {
    const int cells = int{info.size.x} * int{info.size.y};
    return cells > 0 ? static_cast<std::uint32_t>(cells) : 0;
}

// One of the three re-bindings of the guarded group: a text-mode descriptor
// for the console handle, a stream on it that takes the standard stream's
// place, and no buffering. False when the platform gives no descriptor or
// no stream, or cannot put the stream in place.
bool rebindStandardStream(ConsolePlatform& platform, ConsoleHandle handle, const char* mode,
                          StandardStream which) {
    const int descriptor = platform.openOsfHandle(handle, true);
    if (descriptor == -1) return false;
    const StreamHandle stream = platform.fdopen(descriptor, mode);
    if (stream.isNull()) return false;
    if (!platform.replaceStandardStream(which, stream)) return false;
    platform.setUnbuffered(which);
    return true;
}

// Steps 13 to 19. Stops at the first step that fails; lockMade tells the
// failure path whether step 13 has completed.
bool runGuardedGroup(ConsolePlatform& platform, bool& lockMade) {
    ConsoleState& state = consoleState();
    if (!platform.initializeCriticalSection(state.consoleLock)) return false;
    lockMade = true;
    if (!rebindStandardStream(platform, state.consoleOutput, "w", StandardStream::output)) return false;
    if (!rebindStandardStream(platform, platform.getStdHandle(StandardDevice::error), "w",
                              StandardStream::error)) {
        return false;
    }
    if (!rebindStandardStream(platform, platform.getStdHandle(StandardDevice::input), "r",
                              StandardStream::input)) {
        return false;
    }
    platform.syncWithStdio(true);
    setConsoleRows(workingRows);
    platform.showWindow(state.consoleWindow, ShowCommand::show);
    return true;
}

}  // namespace

ConsoleState& consoleState() {
    static ConsoleState state;
    return state;
}

bool openConsoleWindow() {
    ConsolePlatform& platform = consolePlatform();
    ConsoleState& state = consoleState();

    if (!platform.allocConsole()) {
        platform.messageBox(WindowHandle{}, "Can't create console window.", boxCaption, boxOk);
        return false;
    }
    state.consoleWindow = platform.getConsoleWindow();
    if (state.consoleWindow.isNull()) {
        platform.messageBox(WindowHandle{}, "Can't find console window.", boxCaption, boxOk);
        return false;
    }
    platform.showWindow(state.consoleWindow, ShowCommand::hide);
    state.consoleOutput = platform.getStdHandle(StandardDevice::output);

    ScreenBufferInfo info;
    if (!platform.getConsoleScreenBufferInfo(state.consoleOutput, info)) {
        reportSystemError("GetConsoleScreenBufferInfo");
    }
    std::uint32_t cellsFilled = 0;
    platform.fillConsoleOutputAttribute(state.consoleOutput, blackOnBrightWhite, bufferCellCount(info),
                                        info.cursorPosition, cellsFilled);
    platform.setConsoleTextAttribute(state.consoleOutput, blackOnBrightWhite);
    platform.setConsoleScreenBufferSize(state.consoleOutput, bufferSize);
    platform.setConsoleWindowInfo(state.consoleOutput, true, firstWindow);
    platform.setConsoleTitle(defaultTitle);
    platform.setConsoleMode(platform.getStdHandle(StandardDevice::input), lineModeInput);
    platform.setConsoleCtrlHandler(consoleControlHandler, true);

    bool lockMade = false;
    if (runGuardedGroup(platform, lockMade)) return true;

    if (lockMade) platform.deleteCriticalSection(state.consoleLock);
    platform.messageBox(state.consoleWindow, "Critsec failed for TeeThread.  We're exiting.", boxCaption,
                        boxCritsecFailure);
    platform.freeConsole();
    return false;
}

void setConsoleRows(int rows) {
    ConsolePlatform& platform = consolePlatform();
    const ConsoleHandle output = consoleState().consoleOutput;

    ScreenBufferInfo info;
    if (!platform.getConsoleScreenBufferInfo(output, info)) {
        reportSystemError("GetConsoleScreenBufferInfo");
        return;
    }
    CellRectangle window = info.window;
    // Stored as a 16-bit coordinate, as the platform keeps it; a count that
    // does not fit wraps, and the platform then refuses the rectangle.
    window.bottom = static_cast<std::int16_t>(window.top + rows);
    if (!platform.setConsoleWindowInfo(output, true, window)) {
        reportSystemError("SetConsoleWindowInfo");
    }
}

void reportSystemError(const char* callName) {
    ConsolePlatform& platform = consolePlatform();
    // Read first: any later platform call may change the last-error code.
    const std::uint32_t code = platform.getLastError();
    char* systemText = platform.formatMessage(systemMessageFlags, code, userDefaultLanguage);

    platform.outputDebugString("Orvane: (FAIL)");
    platform.outputDebugString(callName);
    platform.outputDebugString(": ");
    if (systemText != nullptr) {
        platform.outputDebugString(systemText);
        platform.localFree(systemText);
    } else {
        // The system has no text for this code: the code itself, on a line
        // of its own as the system's texts are.
        platform.outputDebugString((unknownSystemErrorText(code) + "\n").c_str());
    }
}

void showWarningBox(const char* text) {
    ConsolePlatform& platform = consolePlatform();
    platform.messageBox(platform.getDesktopWindow(), text, boxCaption, boxWarning);
}

void writeStartupNote() {
    consolePlatform().outputDebugString(
        "Orvane: the \"no matching symbolic information\"messages\n"
        "        are normal and nothing to worry about.\n");
}

}  // namespace orvane
