// The console platform layer: the system calls that the console set-up, the
// exit prompt and the process entry are made of, behind one small interface.
//
// The console algorithms (console.h) are written once, step by step, against
// this interface. Beneath it there are three implementations:
//
//   - the Win32 console API (platform/win32/win32_console_platform.cpp,
//     compiled only when building for Windows);
//   - a POSIX terminal (platform/posix/), where the console is the terminal
//     that the program runs in;
//   - a recording double in the tests, which logs every call in order and
//     can make any one of them fail.
//
// Every Windows-only line of the program lives behind this layer. The types
// below are the layer's own: they mirror what the calls take and give, so an
// implementation converts them to and from its system's types.
//
// Each method names the call it stands for. Unless a method says otherwise,
// it returns true (or a valid handle) on success and false (or a null handle)
// on failure, and after a failure getLastError() gives the system's code.
#ifndef ORVANE_PLATFORM_CONSOLE_PLATFORM_H
#define ORVANE_PLATFORM_CONSOLE_PLATFORM_H

#include <cstdint>

namespace orvane {

// A handle of the system's (a console input or output handle). Zero is the
// null handle; every other value means what the implementation makes of it.
struct ConsoleHandle {
    std::intptr_t value = 0;

    bool isNull() const { return value == 0; }
    friend bool operator==(ConsoleHandle a, ConsoleHandle b) { return a.value == b.value; }
    friend bool operator!=(ConsoleHandle a, ConsoleHandle b) { return a.value != b.value; }
};

// A window of the system's (the console window, the desktop window). Zero is
// "no window": a message box with no owner.
struct WindowHandle {
    std::intptr_t value = 0;

    bool isNull() const { return value == 0; }
    friend bool operator==(WindowHandle a, WindowHandle b) { return a.value == b.value; }
    friend bool operator!=(WindowHandle a, WindowHandle b) { return a.value != b.value; }
};

// A runtime stream opened on a descriptor (what _fdopen gives). Zero: none.
struct StreamHandle {
    std::intptr_t value = 0;

    bool isNull() const { return value == 0; }
};

// A mutual-exclusion lock made by initializeCriticalSection. Zero: none.
struct LockHandle {
    std::intptr_t value = 0;

    bool isNull() const { return value == 0; }
};

// A cell of the screen buffer, or a size in cells: column x, row y.
struct CellCoordinate {
    std::int16_t x = 0;
    std::int16_t y = 0;
};

// A rectangle of cells in inclusive coordinates: right and bottom are the
// last column and row that belong to it.
struct CellRectangle {
    std::int16_t left = 0;
    std::int16_t top = 0;
    std::int16_t right = 0;
    std::int16_t bottom = 0;
};

// What the console algorithms read from a screen-buffer query.
struct ScreenBufferInfo {
    CellCoordinate size;            // columns and rows of the buffer
    CellCoordinate cursorPosition;  // the cell the next character goes to
    CellRectangle window;           // the part of the buffer the window shows
};

// The three standard devices, with the codes that GetStdHandle takes.
enum class StandardDevice : std::int32_t {
    input = -10,
    output = -11,
    error = -12,
};

// The three standard streams of the runtime, and the formatted stream
// objects layered on them.
enum class StandardStream {
    input,
    output,
    error,
};

// Commands of showWindow.
enum class ShowCommand : std::int32_t {
    hide = 0,
    show = 5,
};

// What formatMessage is asked for: the system's own text for a code, with no
// inserts, in a buffer that the system allocates; in the user's default
// language.
const std::uint32_t systemMessageFlags = 0x1300;
const std::uint32_t userDefaultLanguage = 0x400;

// A console control routine: given the event code, returns whether it has
// handled the event. It may run on a thread of the system's, or inside a
// signal handler, so it must only do what is safe there.
using ControlRoutine = bool (*)(std::uint32_t event);

class ConsolePlatform {
public:
    virtual ~ConsolePlatform() = default;

    // --- the console and its window
    virtual bool allocConsole() = 0;
    virtual bool freeConsole() = 0;
    virtual WindowHandle getConsoleWindow() = 0;
    virtual bool showWindow(WindowHandle window, ShowCommand command) = 0;
    virtual ConsoleHandle getStdHandle(StandardDevice device) = 0;
    // Closes a console handle. May run inside a control routine.
    virtual bool closeHandle(ConsoleHandle handle) = 0;

    // --- the screen buffer
    virtual bool getConsoleScreenBufferInfo(ConsoleHandle output, ScreenBufferInfo& info) = 0;
    // Gives `length` cells from `start` on the attribute; cellsWritten tells
    // how many it reached.
    virtual bool fillConsoleOutputAttribute(ConsoleHandle output, std::uint16_t attribute,
                                            std::uint32_t length, CellCoordinate start,
                                            std::uint32_t& cellsWritten) = 0;
    virtual bool setConsoleTextAttribute(ConsoleHandle output, std::uint16_t attribute) = 0;
    virtual bool setConsoleScreenBufferSize(ConsoleHandle output, CellCoordinate size) = 0;
    // absolute: the rectangle is in buffer coordinates (not relative to the
    // current window).
    virtual bool setConsoleWindowInfo(ConsoleHandle output, bool absolute, const CellRectangle& window) = 0;
    // SetConsoleTitleA: the title in the narrow character set.
    virtual bool setConsoleTitle(const char* title) = 0;
    virtual bool setConsoleMode(ConsoleHandle handle, std::uint32_t mode) = 0;
    // add true: from now on control events reach `routine`.
    virtual bool setConsoleCtrlHandler(ControlRoutine routine, bool add) = 0;

    // --- synchronisation
    // InitializeCriticalSection: makes a lock into `lock`. False if the
    // system could not make one.
    virtual bool initializeCriticalSection(LockHandle& lock) = 0;
    virtual void deleteCriticalSection(LockHandle& lock) = 0;

    // --- re-binding the standard streams to the console
    // _open_osfhandle: a runtime descriptor for the handle; -1 on failure.
    // textMode: line feeds become carriage return and line feed (_O_TEXT).
    virtual int openOsfHandle(ConsoleHandle handle, bool textMode) = 0;
    // _fdopen: a runtime stream on the descriptor, mode "w" or "r".
    virtual StreamHandle fdopen(int descriptor, const char* mode) = 0;
    // The stream's state replaces the standard stream's, so that every
    // existing reference to the standard stream reaches the new one.
    virtual bool replaceStandardStream(StandardStream which, StreamHandle stream) = 0;
    // setvbuf with _IONBF: the standard stream unbuffered.
    virtual bool setUnbuffered(StandardStream which) = 0;
    // std::ios_base::sync_with_stdio.
    virtual void syncWithStdio(bool sync) = 0;

    // --- the exit prompt and the final line feed
    // fflush on standard input: drops input that is buffered and not yet read.
    virtual void flushStandardInput() = 0;
    // getc on standard input: the character read, or -1 at the end of input
    // or on a read error.
    virtual int getStandardInputCharacter() = 0;
    // printf("\n") on standard output. May run inside a control routine, so
    // an implementation keeps it safe there.
    virtual void printLineFeed() = 0;

    // --- message boxes
    // MessageBoxA: shows the box and returns when it has been dismissed; the
    // result is the button's code, 0 when no box could be shown.
    virtual int messageBox(WindowHandle owner, const char* text, const char* caption,
                           std::uint32_t style) = 0;
    virtual WindowHandle getDesktopWindow() = 0;

    // --- diagnostics
    // OutputDebugStringA: the text to the debugger output.
    virtual void outputDebugString(const char* text) = 0;
    // GetLastError: the calling thread's last-error code.
    virtual std::uint32_t getLastError() = 0;
    // FormatMessage with FORMAT_MESSAGE_ALLOCATE_BUFFER: the system's message
    // text for `code`, allocated by the system, or null when it has none.
    // `flags` and `language` are the Win32 values (every caller passes
    // systemMessageFlags and userDefaultLanguage).
    virtual char* formatMessage(std::uint32_t flags, std::uint32_t code, std::uint32_t language) = 0;
    // LocalFree on what formatMessage gave.
    virtual void localFree(char* text) = 0;

    // --- the outcome of the program's output
    // Pushes whatever standard output still holds buffered to its
    // destination, and says whether all of it got there: 0 when every byte
    // written to standard output so far has reached it, else the system's
    // code of the first failure (describe it with formatMessage).
    virtual std::uint32_t finishStandardOutput() = 0;
};

// The implementation the console algorithms use. Until useConsolePlatform
// is called, that is systemConsolePlatform().
ConsolePlatform& consolePlatform();

// Makes `platform` the one the console algorithms use (tests put their
// recording double here). It must outlive every use.
void useConsolePlatform(ConsolePlatform& platform);

// The implementation for the system the program is built for. Each of
// platform/win32 and platform/posix defines it.
ConsolePlatform& systemConsolePlatform();

}  // namespace orvane

#endif
