/*
 * A console platform held in memory, which logs each call as text instead of touching a real
 * console. A call takes the mutex and passes through one recording step that writes the log entry,
 * counts the call and decides whether it is to fail. The small state behind it, a buffer with its
 * window, the last error, a control routine and the texts handed out, is enough for later calls to
 * give matching answers. Tests read copies of it under the same mutex, so threads may call in
 * while a test looks.
 */
#include "tests/platform/recording_console_platform.h"

#include <cstring>
#include <string>

namespace orvane {

namespace {

// A handle that is none of the three is logged with its number, so a wrong one can be recognised
// in a failed comparison.
std::string handleName(ConsoleHandle handle) {
    if (handle == RecordingConsolePlatform::inputHandle) return "input";
    if (handle == RecordingConsolePlatform::outputHandle) return "output";
    if (handle == RecordingConsolePlatform::errorHandle) return "error";
    return "handle " + std::to_string(handle.value);
}

// The null window is logged as "no owner", which is how a box without a parent appears in the
// expected lists.
std::string windowName(WindowHandle window) {
    if (window.isNull()) return "no owner";
    if (window == RecordingConsolePlatform::consoleWindowHandle) return "console";
    if (window == RecordingConsolePlatform::desktopWindowHandle) return "desktop";
    return "window " + std::to_string(window.value);
}

std::string streamName(StandardStream which) {
    switch (which) {
        case StandardStream::input:
            return "input";
        case StandardStream::output:
            return "output";
        case StandardStream::error:
            return "error";
    }
    // Reached only by a value outside the enumeration. With no default case above, a compiler can
    // still warn about an enumerator that is not handled.
    return "?";
}

// Takes digits from the low end and puts each in front. For 4112 the remainders are 0, 1, 0 and 1,
// which gives "0x1010". The loop tests at its end so that 0 still yields one digit, "0x0".
std::string hex(std::uint32_t value) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    do {
        text.insert(text.begin(), digits[value % 16]);
        value /= 16;
    } while (value != 0);
    return "0x" + text;
}

std::string rectangleText(const CellRectangle& r) {
    return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
           std::to_string(r.bottom);
}

}  // namespace

// Gives 80 times 300, or 24000 cells, under a window of 80 by 25, as the edges 79 and 24 are
// inclusive.
ScreenBufferInfo RecordingConsolePlatform::newConsoleBuffer() {
    ScreenBufferInfo info;
    info.size = CellCoordinate{80, 300};
    info.cursorPosition = CellCoordinate{0, 0};
    info.window = CellRectangle{0, 0, 79, 24};
    return info;
}

void RecordingConsolePlatform::failCall(const std::string& name, int occurrence) {
    std::lock_guard<std::mutex> lock(mutex);
    // One setting is held per name, so a second call for the same name replaces the first.
    // Occurrences count from the creation of the double, not from this call.
    failures[name] = occurrence;
}

// Returns false when the call is to fail. The entry is written before that is decided, so failed
// calls appear in the log too. Without arguments the entry is the bare name, such as
// "FreeConsole". The mutex is not recursive, so taking it again in here would hang or worse.
bool RecordingConsolePlatform::record(const std::string& name, const std::string& arguments) {
    // The caller holds the lock.
    log.push_back(arguments.empty() ? name : name + "(" + arguments + ")");
    // Counted before the comparison, so the first call is number 1 and 0 stays free to mean every
    // call. With "_fdopen" set to fail at 2, the first and third calls pass and only the second
    // fails.
    const int count = ++callCounts[name];
    const auto failure = failures.find(name);
    if (failure != failures.end() && (failure->second == 0 || failure->second == count)) {
        // Only a failure changes the code; a call that succeeds leaves the older one, so it can
        // still be read after further calls.
        lastError = failureCode;
        return false;
    }
    return true;
}

std::vector<std::string> RecordingConsolePlatform::calls() const {
    std::lock_guard<std::mutex> lock(mutex);
    // A copy, so the caller's list stays as it is while other threads add to the log.
    return log;
}

std::vector<std::string> RecordingConsolePlatform::callsStartingWith(const std::string& prefix) const {
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<std::string> matching;
    for (const std::string& call : log) {
        // Compares only the head of the entry; one shorter than the prefix simply does not match.
        // A short prefix can catch several calls: "GetConsole" finds both the window and the
        // buffer query.
        if (call.compare(0, prefix.size(), prefix) == 0) matching.push_back(call);
    }
    return matching;
}

std::vector<RecordingConsolePlatform::ShownBox> RecordingConsolePlatform::messageBoxes() const {
    std::lock_guard<std::mutex> lock(mutex);
    return boxes;
}

std::string RecordingConsolePlatform::debugOutput() const {
    std::lock_guard<std::mutex> lock(mutex);
    return debugText;
}

int RecordingConsolePlatform::unfreedSystemTexts() const {
    std::lock_guard<std::mutex> lock(mutex);
    // Texts handed out less texts given back, so 0 means that each one was returned.
    return liveSystemTexts;
}

ControlRoutine RecordingConsolePlatform::controlRoutine() const {
    std::lock_guard<std::mutex> lock(mutex);
    return routine;
}

bool RecordingConsolePlatform::allocConsole() {
    std::lock_guard<std::mutex> lock(mutex);
    return record("AllocConsole");
}

bool RecordingConsolePlatform::freeConsole() {
    std::lock_guard<std::mutex> lock(mutex);
    return record("FreeConsole");
}

WindowHandle RecordingConsolePlatform::getConsoleWindow() {
    std::lock_guard<std::mutex> lock(mutex);
    return record("GetConsoleWindow") ? consoleWindowHandle : WindowHandle{};
}

bool RecordingConsolePlatform::showWindow(WindowHandle window, ShowCommand command) {
    std::lock_guard<std::mutex> lock(mutex);
    return record("ShowWindow", windowName(window) + ", " + std::to_string(static_cast<int>(command)));
}

ConsoleHandle RecordingConsolePlatform::getStdHandle(StandardDevice device) {
    std::lock_guard<std::mutex> lock(mutex);
    // Logged by the number of the device, -11 for output for example, which is the form the
    // expected lists use.
    if (!record("GetStdHandle", std::to_string(static_cast<int>(device)))) return ConsoleHandle{};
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

bool RecordingConsolePlatform::closeHandle(ConsoleHandle handle) {
    std::lock_guard<std::mutex> lock(mutex);
    // Closing is only logged and the handle stays usable, so a second closing shows up as a second
    // entry and not as an error.
    return record("CloseHandle", handleName(handle));
}

bool RecordingConsolePlatform::getConsoleScreenBufferInfo(ConsoleHandle output, ScreenBufferInfo& info) {
    std::lock_guard<std::mutex> lock(mutex);
    // On failure the caller's structure is not touched and keeps whatever it held before.
    if (!record("GetConsoleScreenBufferInfo", handleName(output))) return false;
    info = buffer;
    return true;
}

bool RecordingConsolePlatform::fillConsoleOutputAttribute(ConsoleHandle output, std::uint16_t attribute,
                                                          std::uint32_t length, CellCoordinate start,
                                                          std::uint32_t& cellsWritten) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!record("FillConsoleOutputAttribute", handleName(output) + ", " + std::to_string(attribute) + ", " +
                                                  std::to_string(length) + ", " + std::to_string(start.x) +
                                                  " " + std::to_string(start.y))) {
        return false;
    }
    // No cells are kept here; the whole length is reported as written.
    cellsWritten = length;
    return true;
}

bool RecordingConsolePlatform::setConsoleTextAttribute(ConsoleHandle output, std::uint16_t attribute) {
    std::lock_guard<std::mutex> lock(mutex);
    return record("SetConsoleTextAttribute", handleName(output) + ", " + std::to_string(attribute));
}

bool RecordingConsolePlatform::setConsoleScreenBufferSize(ConsoleHandle output, CellCoordinate size) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!record("SetConsoleScreenBufferSize",
                handleName(output) + ", " + std::to_string(size.x) + "x" + std::to_string(size.y))) {
        return false;
    }
    // Stored without a check, and the window stays as it was. The new size sets the limits for
    // later window calls: after 80 by 2000 the bottom edge may be at most 1999.
    buffer.size = size;
    return true;
}

bool RecordingConsolePlatform::setConsoleWindowInfo(ConsoleHandle output, bool absolute,
                                                    const CellRectangle& window) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!record("SetConsoleWindowInfo", handleName(output) + ", " + (absolute ? "absolute" : "relative") +
                                            ", " + rectangleText(window))) {
        return false;
    }
    // As a console does: the window must lie inside the buffer.
    if (window.left < 0 || window.top < 0 || window.right < window.left || window.bottom < window.top ||
        window.right >= buffer.size.x || window.bottom >= buffer.size.y) {
        // A different code from the one for a failure set by a test, so a report shows which of
        // the two happened. The refused call has already been logged and counted, and the old
        // window stays.
        lastError = 87;
        return false;
    }
    buffer.window = window;
    return true;
}

bool RecordingConsolePlatform::setConsoleTitle(const char* title) {
    std::lock_guard<std::mutex> lock(mutex);
    // The title becomes a string for the log, so it must not be null.
    return record("SetConsoleTitleA", title);
}

bool RecordingConsolePlatform::setConsoleMode(ConsoleHandle handle, std::uint32_t mode) {
    std::lock_guard<std::mutex> lock(mutex);
    return record("SetConsoleMode", handleName(handle) + ", " + std::to_string(mode));
}

bool RecordingConsolePlatform::setConsoleCtrlHandler(ControlRoutine newRoutine, bool add) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!record("SetConsoleCtrlHandler", add ? "add" : "remove")) return false;
    // A single routine is held: adding replaces the earlier one, and removing clears it whatever
    // routine is passed.
    routine = add ? newRoutine : nullptr;
    return true;
}

bool RecordingConsolePlatform::initializeCriticalSection(LockHandle& lock) {
    std::lock_guard<std::mutex> guard(mutex);
    if (!record("InitializeCriticalSection")) return false;
    // Any value but 0 marks the lock as made; there is no real lock behind it.
    lock.value = 1;
    return true;
}

void RecordingConsolePlatform::deleteCriticalSection(LockHandle& lock) {
    std::lock_guard<std::mutex> guard(mutex);
    // The entry must be built before the handle is cleared on the next line, or it would always
    // read "none". That word therefore shows a deletion with no lock to delete.
    record("DeleteCriticalSection", lock.isNull() ? "none" : "the lock");
    lock.value = 0;
}

int RecordingConsolePlatform::openOsfHandle(ConsoleHandle handle, bool textMode) {
    std::lock_guard<std::mutex> lock(mutex);
    // The descriptor is worked out from the distance to the input handle, so the values of the
    // three handles must stay consecutive in the order input, output, error. A failure gives -1.
    if (!record("_open_osfhandle", handleName(handle) + (textMode ? ", text" : ", binary"))) return -1;
    // Descriptors 3, 4, 5 for input, output, error.
    return static_cast<int>(handle.value - inputHandle.value) + 3;
}

StreamHandle RecordingConsolePlatform::fdopen(int descriptor, const char* mode) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!record("_fdopen", std::to_string(descriptor) + ", " + mode)) return StreamHandle{};
    // The stream carries its descriptor as its value, so the 4 in "ReplaceStandardStream(output,
    // 4)" can be followed back to the descriptor opened for output.
    return StreamHandle{descriptor};
}

bool RecordingConsolePlatform::replaceStandardStream(StandardStream which, StreamHandle stream) {
    std::lock_guard<std::mutex> lock(mutex);
    return record("ReplaceStandardStream", streamName(which) + ", " + std::to_string(stream.value));
}

bool RecordingConsolePlatform::setUnbuffered(StandardStream which) {
    std::lock_guard<std::mutex> lock(mutex);
    return record("setvbuf", streamName(which) + ", none");
}

void RecordingConsolePlatform::syncWithStdio(bool sync) {
    std::lock_guard<std::mutex> lock(mutex);
    // There is no result to return, so a failure set for this call changes only the last error.
    record("sync_with_stdio", sync ? "true" : "false");
}

void RecordingConsolePlatform::flushStandardInput() {
    std::lock_guard<std::mutex> lock(mutex);
    record("fflush", "stdin");
}

int RecordingConsolePlatform::getStandardInputCharacter() {
    std::lock_guard<std::mutex> lock(mutex);
    // A failed read gives -1, the same as end of input.
    return record("getc", "stdin") ? inputCharacter : -1;
}

void RecordingConsolePlatform::printLineFeed() {
    std::lock_guard<std::mutex> lock(mutex);
    // The backslash is escaped, so the log holds the two characters and not a real line break.
    record("printf", "\\n");
}

int RecordingConsolePlatform::messageBox(WindowHandle owner, const char* text, const char* caption,
                                         std::uint32_t style) {
    std::lock_guard<std::mutex> lock(mutex);
    // A box that fails returns 0 and is missing from messageBoxes, although its entry is in the
    // log.
    if (!record("MessageBoxA", windowName(owner) + ", " + text + ", " + caption + ", " + hex(style)))
        return 0;
    boxes.push_back(ShownBox{owner, text, caption, style});
    return 1;
}

WindowHandle RecordingConsolePlatform::getDesktopWindow() {
    std::lock_guard<std::mutex> lock(mutex);
    return record("GetDesktopWindow") ? desktopWindowHandle : WindowHandle{};
}

void RecordingConsolePlatform::outputDebugString(const char* text) {
    std::lock_guard<std::mutex> lock(mutex);
    record("OutputDebugStringA", text);
    // Each piece is logged by itself and also joined here, so a report sent in four pieces can be
    // compared as one line.
    debugText += text;
}

std::uint32_t RecordingConsolePlatform::getLastError() {
    std::lock_guard<std::mutex> lock(mutex);
    record("GetLastError");
    // Reading does not clear the code, so a second read gives the same value.
    return lastError;
}

char* RecordingConsolePlatform::formatMessage(std::uint32_t flags, std::uint32_t code,
                                              std::uint32_t language) {
    std::lock_guard<std::mutex> lock(mutex);
    // The recording stands first in the condition so that the call is logged even when system
    // texts are switched off.
    if (!record("FormatMessage", hex(flags) + ", " + std::to_string(code) + ", " + hex(language)) ||
        systemTextsMissing) {
        return nullptr;
    }
    const std::string text = "System text for " + std::to_string(code) + ".\r\n";
    // One more character for the closing null. The array is allocated with new[] to match the
    // delete[] in localFree, which is where the caller has to return it.
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.c_str(), text.size() + 1);
    ++liveSystemTexts;
    return copy;
}

void RecordingConsolePlatform::localFree(char* text) {
    std::lock_guard<std::mutex> lock(mutex);
    record("LocalFree");
    // Null was never counted when handed out, so counting it here would take the number below
    // zero; deleting null does nothing.
    if (text != nullptr) --liveSystemTexts;
    delete[] text;
}

std::uint32_t RecordingConsolePlatform::finishStandardOutput() {
    std::lock_guard<std::mutex> lock(mutex);
    record("FinishStandardOutput");
    // The failure is reported through this code, such as 28, and not through the last error.
    return outputFailure;
}

}  // namespace orvane
