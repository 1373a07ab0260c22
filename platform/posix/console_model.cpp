/*
 * Keeps console state as plain numbers and writes nothing to a terminal. Handles are arithmetic on
 * the standard descriptors, while reset sets the buffer and window that resizeBuffer and
 * placeWindow later check and change, so it comes before them. Those two return an errno and leave
 * the last error to the caller, whereas makeLock records its own through fail.
 */
#include "platform/posix/console_model.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

namespace orvane {

namespace {

// Held per thread, so a failure on one thread cannot replace the code another is about to read;
// success does not clear it.
thread_local std::uint32_t lastErrorCode = 0;

const int unknownColumns = 80;
const int unknownRows = 25;

}  // namespace

ConsoleHandle ConsoleModel::handleOf(StandardDevice device) {
    switch (device) {
        case StandardDevice::input:
            return ConsoleHandle{STDIN_FILENO + 1};
        case StandardDevice::output:
            return ConsoleHandle{STDOUT_FILENO + 1};
        case StandardDevice::error:
            return ConsoleHandle{STDERR_FILENO + 1};
    }
    return ConsoleHandle{};
}

int ConsoleModel::descriptorOf(ConsoleHandle handle) {
    if (handle.value < STDIN_FILENO + 1 || handle.value > STDERR_FILENO + 1) return -1;
    return static_cast<int>(handle.value - 1);
}

StreamHandle ConsoleModel::streamOn(int descriptor) {
    if (descriptor < STDIN_FILENO || descriptor > STDERR_FILENO) return StreamHandle{};
    return StreamHandle{descriptor + 1};
}

void ConsoleModel::reset(int columns, int rows) {
    const auto width = static_cast<std::int16_t>(columns > 0 ? columns : unknownColumns);
    const auto height = static_cast<std::int16_t>(rows > 0 ? rows : unknownRows);
    buffer.size = CellCoordinate{width, height};
    buffer.cursorPosition = CellCoordinate{0, 0};
    // The edges are inclusive: 80 by 25 gives right 79 and bottom 24.
    buffer.window =
        CellRectangle{0, 0, static_cast<std::int16_t>(width - 1), static_cast<std::int16_t>(height - 1)};
}

int ConsoleModel::resizeBuffer(CellCoordinate size) {
    if (size.x <= 0 || size.y <= 0) return EINVAL;
    // Window and cursor stay as they are; the next placeWindow is checked against this size.
    buffer.size = size;
    return 0;
}

int ConsoleModel::placeWindow(bool absolute, const CellRectangle& window) {
    CellRectangle wanted = window;
    if (!absolute) {
        // Edges 0, 0, -20, -5 turn the window 0, 0, 79, 24 into 0, 0, 59, 19.
        wanted.left = static_cast<std::int16_t>(buffer.window.left + window.left);
        wanted.top = static_cast<std::int16_t>(buffer.window.top + window.top);
        wanted.right = static_cast<std::int16_t>(buffer.window.right + window.right);
        wanted.bottom = static_cast<std::int16_t>(buffer.window.bottom + window.bottom);
    }
    if (wanted.left < 0 || wanted.top < 0 || wanted.right < wanted.left || wanted.bottom < wanted.top ||
        wanted.right >= buffer.size.x || wanted.bottom >= buffer.size.y) {
        return EINVAL;
    }
    buffer.window = wanted;
    return 0;
}

bool ConsoleModel::makeLock(LockHandle& lock) {
    // The nothrow form gives null, so running out becomes a false result instead of an exception.
    std::mutex* const made = new (std::nothrow) std::mutex;
    if (made == nullptr) return fail(ENOMEM);
    lock.value = reinterpret_cast<std::intptr_t>(made);
    return true;
}

void ConsoleModel::deleteLock(LockHandle& lock) {
    // The lock handle holds the address of the mutex made above.
    delete reinterpret_cast<std::mutex*>(lock.value);  // NOLINT(performance-no-int-to-ptr)
    // A repeated call then deletes a null pointer, which does nothing.
    lock.value = 0;
}

bool ConsoleModel::fail(int code) {
    lastErrorCode = static_cast<std::uint32_t>(code);
    return false;
}

std::uint32_t ConsoleModel::lastError() { return lastErrorCode; }

char* ConsoleModel::messageText(std::uint32_t code) {
    const char* const text = std::strerror(static_cast<int>(code));
    const std::size_t length = std::strlen(text);
    // Two bytes more than the text, for the line end and the terminator. A copy is needed because
    // a later strerror call may overwrite the library's text.
    char* const copy = static_cast<char*>(std::malloc(length + 2));
    if (copy == nullptr) return nullptr;
    std::memcpy(copy, text, length);
    copy[length] = '\n';
    copy[length + 1] = '\0';
    return copy;
}

void ConsoleModel::freeMessageText(char* text) { std::free(text); }

}  // namespace orvane
