// The console platform on a POSIX system: the console is the terminal that
// the program runs in (see terminal_session.h for which one that is).
//
// There is no window to make, hide or show, and no screen buffer to read
// back, so the layer keeps a small model of the console: the buffer and
// window sizes asked for, checked as a console checks them, with every
// change that a terminal can show sent to it as an escape sequence.
#include <fcntl.h>
#include <syslog.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <mutex>
#include <new>
#include <string>

#include "platform/console_platform.h"
#include "platform/posix/control_signals.h"
#include "platform/posix/standard_stream_buffers.h"
#include "platform/posix/terminal_message_box.h"
#include "platform/posix/terminal_session.h"
#include "platform/standard_file.h"

namespace orvane {

namespace {

// Handles are the standard descriptors plus one, so that none is null.
const ConsoleHandle inputHandle{STDIN_FILENO + 1};
const ConsoleHandle outputHandle{STDOUT_FILENO + 1};
const ConsoleHandle errorHandle{STDERR_FILENO + 1};
const WindowHandle terminalWindow{1};
const WindowHandle desktopWindow{2};

thread_local std::uint32_t lastError = 0;

bool fail(int code) {
    lastError = static_cast<std::uint32_t>(code);
    return false;
}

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
        // The model: a window as large as the terminal (80 by 25 when its
        // size is unknown), a buffer as large as the window.
        const std::int16_t columns = static_cast<std::int16_t>(initialColumns() > 0 ? initialColumns() : 80);
        const std::int16_t rows = static_cast<std::int16_t>(initialRows() > 0 ? initialRows() : 25);
        model.size = CellCoordinate{columns, rows};
        model.cursorPosition = CellCoordinate{0, 0};
        model.window =
            CellRectangle{0, 0, static_cast<std::int16_t>(columns - 1), static_cast<std::int16_t>(rows - 1)};
        previousTerminateHandler = std::set_terminate(restoreTerminalThenTerminate);
        std::atexit(restoreTerminal);
        return true;
    }

    bool freeConsole() override {
        restoreTerminal();
        return true;
    }

    WindowHandle getConsoleWindow() override { return terminalWindow; }

    // A terminal's window is always shown.
    bool showWindow(WindowHandle window, ShowCommand) override {
        return window == terminalWindow ? true : fail(EBADF);
    }

    ConsoleHandle getStdHandle(StandardDevice device) override {
        switch (device) {
            case StandardDevice::input:
                return inputHandle;
            case StandardDevice::output:
                return outputHandle;
            case StandardDevice::error:
                return errorHandle;
        }
        return ConsoleHandle{};
    }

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
        info = model;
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
        if (size.x <= 0 || size.y <= 0) return fail(EINVAL);
        model.size = size;
        return true;
    }

    bool setConsoleWindowInfo(ConsoleHandle output, bool absolute, const CellRectangle& window) override {
        if (output != outputHandle) return fail(EBADF);
        CellRectangle wanted = window;
        if (!absolute) {
            wanted.left = static_cast<std::int16_t>(model.window.left + window.left);
            wanted.top = static_cast<std::int16_t>(model.window.top + window.top);
            wanted.right = static_cast<std::int16_t>(model.window.right + window.right);
            wanted.bottom = static_cast<std::int16_t>(model.window.bottom + window.bottom);
        }
        // As a console does: the window must lie inside the buffer.
        if (wanted.left < 0 || wanted.top < 0 || wanted.right < wanted.left || wanted.bottom < wanted.top ||
            wanted.right >= model.size.x || wanted.bottom >= model.size.y) {
            return fail(EINVAL);
        }
        model.window = wanted;
        requestWindowSize(wanted.right - wanted.left + 1, wanted.bottom - wanted.top + 1);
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

    bool initializeCriticalSection(LockHandle& lock) override {
        std::mutex* made = new (std::nothrow) std::mutex;
        if (made == nullptr) return fail(ENOMEM);
        lock.value = reinterpret_cast<std::intptr_t>(made);
        return true;
    }

    void deleteCriticalSection(LockHandle& lock) override {
        // The lock handle is an integer, as the Win32 one is; it holds the
        // address of the mutex made above.
        delete reinterpret_cast<std::mutex*>(lock.value);  // NOLINT(performance-no-int-to-ptr)
        lock.value = 0;
    }

    // The standard descriptors already are the console's; text mode is
    // the only mode here.
    int openOsfHandle(ConsoleHandle handle, bool) override {
        if (handle != inputHandle && handle != outputHandle && handle != errorHandle) {
            fail(EBADF);
            return -1;
        }
        const int descriptor = static_cast<int>(handle.value - 1);
        if (::fcntl(descriptor, F_GETFD) == -1) {
            fail(errno);
            return -1;
        }
        return descriptor;
    }

    // The stream on a standard descriptor is the standard stream itself.
    StreamHandle fdopen(int descriptor, const char* mode) override {
        if (descriptor < 0 || descriptor > 2 || mode == nullptr) {
            fail(EINVAL);
            return StreamHandle{};
        }
        return StreamHandle{descriptor + 1};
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

    WindowHandle getDesktopWindow() override { return desktopWindow; }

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

    std::uint32_t getLastError() override { return lastError; }

    char* formatMessage(std::uint32_t, std::uint32_t code, std::uint32_t) override {
        const std::string text = std::string(std::strerror(static_cast<int>(code))) + "\n";
        char* copy = static_cast<char*>(std::malloc(text.size() + 1));
        if (copy != nullptr) std::memcpy(copy, text.c_str(), text.size() + 1);
        return copy;
    }

    void localFree(char* text) override { std::free(text); }

    std::uint32_t finishStandardOutput() override {
        StandardOutputBuffer* output = standardOutputBuffer();
        if (output == nullptr) return 0;
        output->push();
        return output->failure();
    }

private:
    ScreenBufferInfo model;
    std::string debugLine;
};

}  // namespace

ConsolePlatform& systemConsolePlatform() {
    // Never destroyed: the control signals may reach it until the very end.
    static PosixConsolePlatform* const platform = new PosixConsolePlatform;
    return *platform;
}

}  // namespace orvane
