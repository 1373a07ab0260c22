// The console as the POSIX layer keeps it: what the console algorithms ask
// of a Win32 console that a terminal does not have. The handles of the three
// standard devices and of the console's window, the screen buffer and the
// window over it (the sizes asked for, checked as a console checks them),
// the locks the algorithms make, the last-error code and the system's
// message text for a code.
//
// It knows no terminal: the platform layer (posix_console_platform.cpp)
// asks the model first and then shows on the terminal (terminal_session.h)
// what a terminal can show.
#ifndef ORVANE_PLATFORM_POSIX_CONSOLE_MODEL_H
#define ORVANE_PLATFORM_POSIX_CONSOLE_MODEL_H

#include <cstdint>

#include "platform/console_platform.h"

namespace orvane {

class ConsoleModel {
public:
    // --- handles: the standard descriptors plus one, so that none is null.
    static ConsoleHandle handleOf(StandardDevice device);
    // The descriptor under one of those handles; -1 for any other handle.
    static int descriptorOf(ConsoleHandle handle);
    // What stands for a runtime stream opened on a standard descriptor (the
    // standard stream itself); null for any other descriptor.
    static StreamHandle streamOn(int descriptor);
    static WindowHandle consoleWindow() { return WindowHandle{1}; }
    static WindowHandle desktopWindow() { return WindowHandle{2}; }

    // --- the screen buffer and its window
    // A window as large as the terminal, 80 by 25 when its size is unknown
    // (0), over a buffer as large as the window, the cursor at the top left.
    void reset(int columns, int rows);
    const ScreenBufferInfo& screenBuffer() const { return buffer; }
    // Each gives 0 when the model has taken the change, else the errno of
    // the refusal, the model unchanged. Any size above zero is a buffer.
    int resizeBuffer(CellCoordinate size);
    // The window must lie inside the buffer. Not absolute: each edge is
    // moved by the rectangle's, from where it is.
    int placeWindow(bool absolute, const CellRectangle& window);

    // --- locks: made on the heap, so that a lock handle is a plain number
    // as the system's is. False (last error ENOMEM) when none can be made.
    static bool makeLock(LockHandle& lock);
    static void deleteLock(LockHandle& lock);

    // --- the calling thread's last-error code
    // Keeps `code` and returns false, for a failing method to return.
    static bool fail(int code);
    static std::uint32_t lastError();

    // --- the system's message text for an error code, as formatMessage
    // gives it: the C library's text and a line end, allocated for the
    // caller, who gives it back with freeMessageText. Null when no memory
    // is left for it.
    static char* messageText(std::uint32_t code);
    static void freeMessageText(char* text);

private:
    ScreenBufferInfo buffer;
};

}  // namespace orvane

#endif
