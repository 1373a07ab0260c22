// The Win32 calls that the Windows console is made of, behind a thin seam.
//
// Each method is one call of the system or of its C runtime, named after it
// and taking what it takes, in types of the seam's own: so the console's
// sequence (win32_console.cpp) needs no system header and compiles on any
// system. The program's implementation (win32_system_calls.cpp, Windows
// only) makes the real calls; the tests put a fake behind the seam that can
// make any one call fail.
//
// Unless a method says otherwise it returns true (or a valid handle) on
// success and false (or a null handle) on failure, and after a failure
// getLastError() gives the system's code.
#ifndef ORVANE_PLATFORM_WIN32_WIN32_CALLS_H
#define ORVANE_PLATFORM_WIN32_WIN32_CALLS_H

#include <cstdint>

namespace orvane {

// A handle of the system's (a console input or output handle). Zero is the
// null handle.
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

// A critical section made by initializeCriticalSection. Zero: none.
struct LockHandle {
    std::intptr_t value = 0;

    bool isNull() const { return value == 0; }
};

// COORD: a cell of the screen buffer, or a size in cells.
struct CellCoordinate {
    std::int16_t x = 0;
    std::int16_t y = 0;
};

// SMALL_RECT: a rectangle of cells in inclusive coordinates.
struct CellRectangle {
    std::int16_t left = 0;
    std::int16_t top = 0;
    std::int16_t right = 0;
    std::int16_t bottom = 0;
};

// What the sequence reads of CONSOLE_SCREEN_BUFFER_INFO.
struct ScreenBufferInfo {
    CellCoordinate size;            // columns and rows of the buffer
    CellCoordinate cursorPosition;  // the cell the next character goes to
    CellRectangle window;           // the part of the buffer the window shows
};

// The standard devices as GetStdHandle names them (STD_INPUT_HANDLE ...).
enum class StandardDevice : std::int32_t {
    input = -10,
    output = -11,
    error = -12,
};

// The runtime's three standard streams (stdin, stdout, stderr).
enum class StandardStream {
    input,
    output,
    error,
};

// ShowWindow's commands (SW_HIDE, SW_SHOW).
enum class ShowCommand : std::int32_t {
    hide = 0,
    show = 5,
};

// The system's values that the sequence passes, by their Win32 names. The
// program's implementation checks each against the system's headers.
namespace win32 {

// MessageBoxA styles.
const std::uint32_t mbOk = 0x0;
const std::uint32_t mbIconError = 0x10;
const std::uint32_t mbIconWarning = 0x30;
const std::uint32_t mbSystemModal = 0x1000;
const std::uint32_t mbSetForeground = 0x10000;
const std::uint32_t mbTopmost = 0x40000;

// Character attributes.
const std::uint16_t backgroundBlue = 0x10;
const std::uint16_t backgroundGreen = 0x20;
const std::uint16_t backgroundRed = 0x40;
const std::uint16_t backgroundIntensity = 0x80;

// SetConsoleMode's input modes.
const std::uint32_t enableProcessedInput = 0x1;
const std::uint32_t enableLineInput = 0x2;
const std::uint32_t enableEchoInput = 0x4;
const std::uint32_t enableWindowInput = 0x8;

// The control events of a handler routine.
const std::uint32_t ctrlCEvent = 0;
const std::uint32_t ctrlBreakEvent = 1;
const std::uint32_t ctrlCloseEvent = 2;
const std::uint32_t ctrlLogoffEvent = 5;
const std::uint32_t ctrlShutdownEvent = 6;

// FormatMessage: the system's own text for a code, no inserts, in a buffer
// that the system allocates; LANG_USER_DEFAULT.
const std::uint32_t formatMessageAllocateBuffer = 0x100;
const std::uint32_t formatMessageIgnoreInserts = 0x200;
const std::uint32_t formatMessageFromSystem = 0x1000;
const std::uint32_t langUserDefault = 0x400;

// _open_osfhandle's flag for a descriptor in text mode (_O_TEXT).
const int openText = 0x4000;

}  // namespace win32

// A handler routine for SetConsoleCtrlHandler: given the event, returns
// whether it has handled it. It runs on a thread of the system's.
using ControlRoutine = bool (*)(std::uint32_t event);

class Win32Calls {
public:
    virtual ~Win32Calls() = default;

    // --- the console and its window
    virtual bool allocConsole() = 0;
    virtual bool freeConsole() = 0;
    virtual WindowHandle getConsoleWindow() = 0;
    virtual void showWindow(WindowHandle window, ShowCommand command) = 0;
    virtual ConsoleHandle getStdHandle(StandardDevice device) = 0;
    // May run inside the control routine.
    virtual bool closeHandle(ConsoleHandle handle) = 0;

    // --- the screen buffer
    virtual bool getConsoleScreenBufferInfo(ConsoleHandle output, ScreenBufferInfo& info) = 0;
    // Gives `length` cells from `start` on the attribute.
    virtual bool fillConsoleOutputAttribute(ConsoleHandle output, std::uint16_t attribute,
                                            std::uint32_t length, CellCoordinate start) = 0;
    virtual bool setConsoleTextAttribute(ConsoleHandle output, std::uint16_t attribute) = 0;
    virtual bool setConsoleScreenBufferSize(ConsoleHandle output, CellCoordinate size) = 0;
    // absolute: the rectangle is in buffer coordinates.
    virtual bool setConsoleWindowInfo(ConsoleHandle output, bool absolute, const CellRectangle& window) = 0;
    // SetConsoleTitleA: the title in the narrow character set.
    virtual bool setConsoleTitle(const char* title) = 0;
    virtual bool setConsoleMode(ConsoleHandle handle, std::uint32_t mode) = 0;
    // add true: from now on control events reach `routine`.
    virtual bool setConsoleCtrlHandler(ControlRoutine routine, bool add) = 0;

    // --- synchronisation
    // InitializeCriticalSection into `lock`. False if none could be made.
    virtual bool initializeCriticalSection(LockHandle& lock) = 0;
    virtual void deleteCriticalSection(LockHandle& lock) = 0;

    // --- the C runtime's standard streams
    // _open_osfhandle: a runtime descriptor for the handle; -1 on failure.
    virtual int openOsfHandle(ConsoleHandle handle, int flags) = 0;
    // _fdopen: a runtime stream on the descriptor, mode "w" or "r".
    virtual StreamHandle fdopen(int descriptor, const char* mode) = 0;
    // The stream's state takes the standard stream's place, so that every
    // existing reference to the standard stream reaches the new one.
    virtual bool replaceStandardStream(StandardStream which, StreamHandle stream) = 0;
    // setvbuf with _IONBF: the standard stream unbuffered.
    virtual bool setUnbuffered(StandardStream which) = 0;
    // std::ios_base::sync_with_stdio.
    virtual void syncWithStdio(bool sync) = 0;
    // fflush on standard input: drops input that is buffered and not yet read.
    virtual void flushStandardInput() = 0;
    // getc on standard input: the character read, or -1 at the end of input
    // or on a read error.
    virtual int getStandardInputCharacter() = 0;
    // printf("\n") on standard output. May run inside the control routine.
    virtual void printLineFeed() = 0;
    // fflush on standard output, then its error flag: 0 when every byte
    // written to it so far has gone to the system, else the system's code
    // of the failure (_doserrno).
    virtual std::uint32_t finishStandardOutput() = 0;

    // --- message boxes
    // MessageBoxA: shows the box and returns when it has been dismissed; the
    // result is the button's code, 0 when no box could be shown.
    virtual int messageBox(WindowHandle owner, const char* text, const char* caption,
                           std::uint32_t style) = 0;
    virtual WindowHandle getDesktopWindow() = 0;

    // --- diagnostics
    // OutputDebugStringA.
    virtual void outputDebugString(const char* text) = 0;
    // GetLastError: the calling thread's last-error code.
    virtual std::uint32_t getLastError() = 0;
    // FormatMessageA with formatMessageAllocateBuffer: the text the system
    // allocated, or null when it has none.
    virtual char* formatMessage(std::uint32_t flags, std::uint32_t code, std::uint32_t language) = 0;
    // LocalFree on what formatMessage gave.
    virtual void localFree(char* text) = 0;
};

// The calls the console's sequence makes. Until useWin32Calls is called,
// the system's own (systemWin32Calls()).
Win32Calls& win32Calls();

// Makes `calls` the ones the sequence makes (the tests' fake). It must
// outlive every use.
void useWin32Calls(Win32Calls& calls);

// The real calls; defined by win32_system_calls.cpp, on Windows only.
Win32Calls& systemWin32Calls();

}  // namespace orvane

#endif
