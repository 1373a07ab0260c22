// The console platform on a POSIX system: the console is the terminal that
// the program runs in (see terminal_session.h for which one that is).
//
// There is no window to make, hide or show, and no screen buffer to read
// back, so what a Win32 console keeps is kept by the console model
// (console_model.h): handles, buffer and window, locks, error codes and
// their texts. Each method asks the model, then sends the terminal what it
// can show of the change.
#include <fcntl.h>
#include <syslog.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>

#include "platform/console_platform.h"
#include "platform/posix/console_model.h"
#include "platform/posix/control_signals.h"
#include "platform/posix/standard_stream_buffers.h"
#include "platform/posix/terminal_message_box.h"
#include "platform/posix/terminal_session.h"
#include "platform/standard_file.h"

namespace orvane {

namespace {

const ConsoleHandle inputHandle = ConsoleModel::handleOf(StandardDevice::input);
const ConsoleHandle outputHandle = ConsoleModel::handleOf(StandardDevice::output);
const ConsoleHandle errorHandle = ConsoleModel::handleOf(StandardDevice::error);

bool fail(int code) { return ConsoleModel::fail(code); }

// A change the model took (0), or its refusal as the method's failure.
bool modelled(int refusal) { return refusal == 0 ? true : fail(refusal); }

std::terminate_handler previousTerminateHandler = nullptr;

// An exception that nothing caught ends the process without unwinding:
// the terminal is put back first.
[[noreturn]] void restoreTerminalThenTerminate() {
    restoreTerminal();
    if (previousTerminateHandler != nullptr) previousTerminateHandler();
    std::abort();
}

class PosixConsolePlatform : public ConsolePlatform {
public:
    bool allocConsole() override {
        openTerminalSession();
        restoreTerminalOnSignals();
        model.reset(initialColumns(), initialRows());
        previousTerminateHandler = std::set_terminate(restoreTerminalThenTerminate);
        std::atexit(restoreTerminal);
        return true;
    }

    bool freeConsole() override {
        restoreTerminal();
        return true;
    }

    WindowHandle getConsoleWindow() override { return ConsoleModel::consoleWindow(); }

    // A terminal's window is always shown.
    bool showWindow(WindowHandle window, ShowCommand) override {
        return window == ConsoleModel::consoleWindow() ? true : fail(EBADF);
    }

    ConsoleHandle getStdHandle(StandardDevice device) override { return ConsoleModel::handleOf(device); }

    // The descriptors stay open until the process ends (the run still
    // checks and reports its output after the closing); closing the
    // console's handles gives the terminal back as it was.
    bool closeHandle(ConsoleHandle handle) override {
        if (handle == outputHandle) {
            pushStandardOutput();
            restoreAppearance();
            return true;
        }
        if (handle == inputHandle) {
            restoreInputModes();
            return true;
        }
        return handle == errorHandle ? true : fail(EBADF);
    }

    bool getConsoleScreenBufferInfo(ConsoleHandle output, ScreenBufferInfo& info) override {
        if (output != outputHandle) return fail(EBADF);
        info = model.screenBuffer();
        return true;
    }

    // The terminal's cursor is where the model's is; its screen from the
    // cursor on gets the colours.
    bool fillConsoleOutputAttribute(ConsoleHandle output, std::uint16_t attribute, std::uint32_t length,
                                    CellCoordinate, std::uint32_t& cellsWritten) override {
        if (output != outputHandle) return fail(EBADF);
        if (length > 0) paintFromCursor(attribute);
        cellsWritten = length;
        return true;
    }

    bool setConsoleTextAttribute(ConsoleHandle output, std::uint16_t attribute) override {
        if (output != outputHandle) return fail(EBADF);
        setConsoleColours(attribute);
        return true;
    }

    // A terminal keeps its own scroll-back; the model takes the size.
    bool setConsoleScreenBufferSize(ConsoleHandle output, CellCoordinate size) override {
        if (output != outputHandle) return fail(EBADF);
        return modelled(model.resizeBuffer(size));
    }

    bool setConsoleWindowInfo(ConsoleHandle output, bool absolute, const CellRectangle& window) override {
        if (output != outputHandle) return fail(EBADF);
        if (!modelled(model.placeWindow(absolute, window))) return false;
        const CellRectangle& placed = model.screenBuffer().window;
        requestWindowSize(placed.right - placed.left + 1, placed.bottom - placed.top + 1);
        return true;
    }

    bool setConsoleTitle(const char* title) override {
        setWindowTitle(title);
        return true;
    }

    bool setConsoleMode(ConsoleHandle handle, std::uint32_t mode) override {
        if (handle != inputHandle) return fail(EBADF);
        return setInputModes(mode) ? true : fail(errno);
    }

    bool setConsoleCtrlHandler(ControlRoutine routine, bool add) override {
        return routeControlSignals(add ? routine : nullptr) ? true : fail(errno);
    }

    bool initializeCriticalSection(LockHandle& lock) override { return ConsoleModel::makeLock(lock); }

    void deleteCriticalSection(LockHandle& lock) override { ConsoleModel::deleteLock(lock); }

    // The standard descriptors already are the console's; text mode is
    // the only mode here.
    int openOsfHandle(ConsoleHandle handle, bool) override {
        const int descriptor = ConsoleModel::descriptorOf(handle);
        if (descriptor == -1) {
            fail(EBADF);
            return -1;
        }
        if (::fcntl(descriptor, F_GETFD) == -1) {
            fail(errno);
            return -1;
        }
        return descriptor;
    }

    // The stream on a standard descriptor is the standard stream itself.
    StreamHandle fdopen(int descriptor, const char* mode) override {
        const StreamHandle stream = ConsoleModel::streamOn(descriptor);
        if (stream.isNull() || mode == nullptr) {
            fail(EINVAL);
            return StreamHandle{};
        }
        return stream;
    }

    // The formatted objects get the stream buffers of this layer; the
    // runtime's own stream stays as it is.
    bool replaceStandardStream(StandardStream which, StreamHandle) override {
        if (which == StandardStream::output) installStandardOutputBuffer();
        if (which == StandardStream::error) installStandardErrorBuffer();
        return true;
    }

    bool setUnbuffered(StandardStream which) override {
        return std::setvbuf(standardFile(which), nullptr, _IONBF, 0) == 0 ? true : fail(errno);
    }

    void syncWithStdio(bool sync) override { std::ios_base::sync_with_stdio(sync); }

    // Set-up made standard input unbuffered and nothing has read from it,
    // so it holds no input to drop.
    void flushStandardInput() override {}

    // Only a person at the console can press Enter: without one, this is
    // the end of input at once. The rest of the line read is dropped, as a
    // console window's input goes with the window; left in the terminal, the
    // shell would read it as a command.
    int getStandardInputCharacter() override {
        if (!consoleInputAvailable()) return EOF;
        const int character = std::getc(stdin);
        ::tcflush(STDIN_FILENO, TCIFLUSH);
        return character;
    }

    // Inside the signal handler only write(2) may run, so the line
    // feed is written straight to the descriptor, after what standard
    // output holds.
    void printLineFeed() override {
        pushStandardOutput();
        StandardOutputBuffer* output = standardOutputBuffer();
        if (output != nullptr) {
            output->writeThrough("\n", 1);
        } else {
            while (::write(STDOUT_FILENO, "\n", 1) < 0 && errno == EINTR) {
            }
        }
    }

    int messageBox(WindowHandle, const char* text, const char* caption, std::uint32_t) override {
        return showTerminalMessageBox(caption, text) ? 1 : 0;
    }

    WindowHandle getDesktopWindow() override { return ConsoleModel::desktopWindow(); }

    // The debugger output is the system log at debug priority, a line per
    // message: dropped when nothing listens, as a debugger's output is
    // without a debugger.
    void outputDebugString(const char* text) override {
        for (const char* c = text; *c != '\0'; ++c) {
            if (*c == '\n') {
                syslog(LOG_USER | LOG_DEBUG, "%s", debugLine.c_str());
                debugLine.clear();
            } else {
                debugLine += *c;
            }
        }
    }

    std::uint32_t getLastError() override { return ConsoleModel::lastError(); }

    char* formatMessage(std::uint32_t, std::uint32_t code, std::uint32_t) override {
        return ConsoleModel::messageText(code);
    }

    void localFree(char* text) override { ConsoleModel::freeMessageText(text); }

    std::uint32_t finishStandardOutput() override {
        StandardOutputBuffer* output = standardOutputBuffer();
        if (output == nullptr) return 0;
        output->push();
        return output->failure();
    }

private:
    ConsoleModel model;
    std::string debugLine;
};

}  // namespace

ConsolePlatform& systemConsolePlatform() {
    // Never destroyed: the control signals may reach it until the very end.
    static PosixConsolePlatform* const platform = new PosixConsolePlatform;
    return *platform;
}

}  // namespace orvane
