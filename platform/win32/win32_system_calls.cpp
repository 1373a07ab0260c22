// The seam of win32_calls.h on the real system: every method is the one call
// it is named after, with the seam's types converted to the system's.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <new>

#include "platform/win32/win32_calls.h"

namespace orvane {

// The seam's names for the system's values are the system's values.
static_assert(static_cast<DWORD>(StandardDevice::input) == STD_INPUT_HANDLE, "STD_INPUT_HANDLE");
static_assert(static_cast<DWORD>(StandardDevice::output) == STD_OUTPUT_HANDLE, "STD_OUTPUT_HANDLE");
static_assert(static_cast<DWORD>(StandardDevice::error) == STD_ERROR_HANDLE, "STD_ERROR_HANDLE");
static_assert(static_cast<int>(ShowCommand::hide) == SW_HIDE &&
                  static_cast<int>(ShowCommand::show) == SW_SHOW,
              "SW_HIDE, SW_SHOW");
static_assert(win32::mbOk == MB_OK && win32::mbIconError == MB_ICONERROR &&
                  win32::mbIconWarning == MB_ICONWARNING && win32::mbSystemModal == MB_SYSTEMMODAL &&
                  win32::mbSetForeground == MB_SETFOREGROUND && win32::mbTopmost == MB_TOPMOST,
              "MessageBoxA styles");
static_assert(win32::backgroundBlue == BACKGROUND_BLUE && win32::backgroundGreen == BACKGROUND_GREEN &&
                  win32::backgroundRed == BACKGROUND_RED &&
                  win32::backgroundIntensity == BACKGROUND_INTENSITY,
              "character attributes");
static_assert(win32::enableProcessedInput == ENABLE_PROCESSED_INPUT &&
                  win32::enableLineInput == ENABLE_LINE_INPUT &&
                  win32::enableEchoInput == ENABLE_ECHO_INPUT &&
                  win32::enableWindowInput == ENABLE_WINDOW_INPUT,
              "console input modes");
static_assert(win32::ctrlCEvent == CTRL_C_EVENT && win32::ctrlBreakEvent == CTRL_BREAK_EVENT &&
                  win32::ctrlCloseEvent == CTRL_CLOSE_EVENT && win32::ctrlLogoffEvent == CTRL_LOGOFF_EVENT &&
                  win32::ctrlShutdownEvent == CTRL_SHUTDOWN_EVENT,
              "control events");
static_assert(win32::formatMessageAllocateBuffer == FORMAT_MESSAGE_ALLOCATE_BUFFER &&
                  win32::formatMessageIgnoreInserts == FORMAT_MESSAGE_IGNORE_INSERTS &&
                  win32::formatMessageFromSystem == FORMAT_MESSAGE_FROM_SYSTEM &&
                  win32::langUserDefault == LANG_USER_DEFAULT,
              "FormatMessage's flags and language");
static_assert(win32::openText == _O_TEXT, "_O_TEXT");

namespace {

FILE* standardFile(StandardStream which) {
    switch (which) {
        case StandardStream::input:
            return stdin;
        case StandardStream::output:
            return stdout;
        case StandardStream::error:
            return stderr;
    }
    return nullptr;
}

HANDLE toHandle(ConsoleHandle handle) { return reinterpret_cast<HANDLE>(handle.value); }

HWND toWindow(WindowHandle window) { return reinterpret_cast<HWND>(window.value); }

WindowHandle fromWindow(HWND window) { return WindowHandle{reinterpret_cast<std::intptr_t>(window)}; }

COORD toCoord(CellCoordinate cell) { return COORD{cell.x, cell.y}; }

CellCoordinate fromCoord(COORD cell) { return CellCoordinate{cell.X, cell.Y}; }

FILE* toFile(StreamHandle stream) { return reinterpret_cast<FILE*>(stream.value); }

// SetConsoleCtrlHandler wants a routine of the system's calling convention;
// this one hands each event on to the console's routine. The system calls it
// on a thread of its own, so the routine is kept in an atomic.
std::atomic<ControlRoutine> controlRoutine{nullptr};

BOOL WINAPI forwardControlEvent(DWORD event) {
    const ControlRoutine routine = controlRoutine.load();
    return routine != nullptr && routine(event) ? TRUE : FALSE;
}

class SystemWin32Calls final : public Win32Calls {
public:
    bool allocConsole() override { return AllocConsole() != 0; }

    bool freeConsole() override { return FreeConsole() != 0; }

    WindowHandle getConsoleWindow() override { return fromWindow(GetConsoleWindow()); }

    // ShowWindow tells whether the window was visible before, not whether the
    // call worked; it has no failure to report.
    void showWindow(WindowHandle window, ShowCommand command) override {
        ShowWindow(toWindow(window), static_cast<int>(command));
    }

    ConsoleHandle getStdHandle(StandardDevice device) override {
        const HANDLE handle = GetStdHandle(static_cast<DWORD>(static_cast<std::int32_t>(device)));
        if (handle == INVALID_HANDLE_VALUE) return ConsoleHandle{};
        return ConsoleHandle{reinterpret_cast<std::intptr_t>(handle)};
    }

    bool closeHandle(ConsoleHandle handle) override { return CloseHandle(toHandle(handle)) != 0; }

    bool getConsoleScreenBufferInfo(ConsoleHandle output, ScreenBufferInfo& info) override {
        CONSOLE_SCREEN_BUFFER_INFO system{};
        if (!GetConsoleScreenBufferInfo(toHandle(output), &system)) return false;
        info.size = fromCoord(system.dwSize);
        info.cursorPosition = fromCoord(system.dwCursorPosition);
        info.window = CellRectangle{system.srWindow.Left, system.srWindow.Top, system.srWindow.Right,
                                    system.srWindow.Bottom};
        return true;
    }

    bool fillConsoleOutputAttribute(ConsoleHandle output, std::uint16_t attribute, std::uint32_t length,
                                    CellCoordinate start) override {
        DWORD written = 0;
        return FillConsoleOutputAttribute(toHandle(output), attribute, length, toCoord(start), &written) != 0;
    }

    bool setConsoleTextAttribute(ConsoleHandle output, std::uint16_t attribute) override {
        return SetConsoleTextAttribute(toHandle(output), attribute) != 0;
    }

    bool setConsoleScreenBufferSize(ConsoleHandle output, CellCoordinate size) override {
        return SetConsoleScreenBufferSize(toHandle(output), toCoord(size)) != 0;
    }

    bool setConsoleWindowInfo(ConsoleHandle output, bool absolute, const CellRectangle& window) override {
        const SMALL_RECT rectangle{window.left, window.top, window.right, window.bottom};
        return SetConsoleWindowInfo(toHandle(output), absolute ? TRUE : FALSE, &rectangle) != 0;
    }

    bool setConsoleTitle(const char* title) override { return SetConsoleTitleA(title) != 0; }

    bool setConsoleMode(ConsoleHandle handle, std::uint32_t mode) override {
        return SetConsoleMode(toHandle(handle), mode) != 0;
    }

    bool setConsoleCtrlHandler(ControlRoutine routine, bool add) override {
        if (add) controlRoutine.store(routine);
        const BOOL done = SetConsoleCtrlHandler(forwardControlEvent, add ? TRUE : FALSE);
        if (!add && done) controlRoutine.store(nullptr);
        return done != 0;
    }

    // The critical section lives on the heap, so that the seam's handle can
    // stay a plain number.
    bool initializeCriticalSection(LockHandle& lock) override {
        CRITICAL_SECTION* section = new (std::nothrow) CRITICAL_SECTION;
        if (section == nullptr) return false;
        InitializeCriticalSection(section);
        lock.value = reinterpret_cast<std::intptr_t>(section);
        return true;
    }

    void deleteCriticalSection(LockHandle& lock) override {
        CRITICAL_SECTION* section = reinterpret_cast<CRITICAL_SECTION*>(lock.value);
        if (section == nullptr) return;
        DeleteCriticalSection(section);
        delete section;
        lock.value = 0;
    }

    int openOsfHandle(ConsoleHandle handle, int flags) override {
        return _open_osfhandle(handle.value, flags);
    }

    StreamHandle fdopen(int descriptor, const char* mode) override {
        return StreamHandle{reinterpret_cast<std::intptr_t>(_fdopen(descriptor, mode))};
    }

#if defined(_UCRT)
    // The universal runtime keeps a stream's state out of sight: its FILE is
    // one placeholder, so a copy would move nothing, and a program started
    // without a console has no descriptor under its standard streams. The
    // standard stream is reopened on the console device in place, which
    // gives it a descriptor of its own, and that descriptor is then made a
    // copy of the new stream's, so that code that already holds stdout (the
    // C++ stream objects among it) writes through the console handle, in the
    // new stream's mode, from now on.
    bool replaceStandardStream(StandardStream which, StreamHandle stream) override {
        FILE* target = standardFile(which);
        FILE* source = toFile(stream);
        if (target == nullptr || source == nullptr) return false;
        const bool input = which == StandardStream::input;
        if (std::freopen(input ? "CONIN$" : "CONOUT$", input ? "r" : "w", target) == nullptr) return false;
        return _dup2(_fileno(source), _fileno(target)) == 0;
    }
#else
    // The runtime's own entry for the standard stream is overwritten with the
    // new stream's state, so code that already holds stdout (the C++ stream
    // objects among it) writes to the console from now on.
    bool replaceStandardStream(StandardStream which, StreamHandle stream) override {
        FILE* target = standardFile(which);
        FILE* source = toFile(stream);
        if (target == nullptr || source == nullptr) return false;
        *target = *source;
        return true;
    }
#endif

    bool setUnbuffered(StandardStream which) override {
        return setvbuf(standardFile(which), nullptr, _IONBF, 0) == 0;
    }

    void syncWithStdio(bool sync) override { std::ios_base::sync_with_stdio(sync); }

    // On this runtime fflush on an input stream empties its buffer.
    void flushStandardInput() override { std::fflush(stdin); }

    int getStandardInputCharacter() override {
        const int character = std::getc(stdin);
        return character == EOF ? -1 : character;
    }

    // The control routine runs on a thread of the system's here, not in a
    // signal handler, so printf is safe in it.
    void printLineFeed() override { std::printf("\n"); }

    int messageBox(WindowHandle owner, const char* text, const char* caption, std::uint32_t style) override {
        return MessageBoxA(toWindow(owner), text, caption, style);
    }

    WindowHandle getDesktopWindow() override { return fromWindow(GetDesktopWindow()); }

    void outputDebugString(const char* text) override { OutputDebugStringA(text); }

    std::uint32_t getLastError() override { return GetLastError(); }

    char* formatMessage(std::uint32_t flags, std::uint32_t code, std::uint32_t language) override {
        // With FORMAT_MESSAGE_ALLOCATE_BUFFER the buffer argument receives a
        // pointer to the text the system allocated.
        char* text = nullptr;
        const DWORD length =
            FormatMessageA(flags, nullptr, code, language, reinterpret_cast<LPSTR>(&text), 0, nullptr);
        if (length == 0) return nullptr;
        return text;
    }

    void localFree(char* text) override { LocalFree(text); }

    // Standard output is unbuffered once it is bound to the console, so every
    // write has already gone to WriteFile; the stream's error flag tells
    // whether one failed, and the runtime keeps the system's code of the
    // failing call.
    std::uint32_t finishStandardOutput() override {
        const bool flushed = std::fflush(stdout) == 0;
        if (flushed && !std::ferror(stdout)) return 0;
        const unsigned long code = _doserrno;
        return code != 0 ? static_cast<std::uint32_t>(code) : ERROR_WRITE_FAULT;
    }
};

}  // namespace

Win32Calls& systemWin32Calls() {
    static SystemWin32Calls calls;
    return calls;
}

}  // namespace orvane
