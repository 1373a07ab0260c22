/*
 * Keeps a small console in memory, so that code written against Win32Calls can run in tests on any
 * system. A console call takes the mutex and goes through succeeds(), which counts it by name and
 * sets lastError; it then records its effect in state or descriptors, or returns a canned value.
 * Tests set failures and canned values beforehand and read a copy of state through outcome(). The
 * mutex is not recursive, so a method holding it must not call another public method.
 */
#include "tests/platform/fake_win32_calls.h"

#include <cstring>
#include <string>

namespace orvane {

namespace {

// A new console: an 80 by 300 buffer, the cursor top left, an 80 by 25
// window at the top.
ScreenBufferInfo newConsoleScreen() {
    ScreenBufferInfo info;
    info.size = CellCoordinate{80, 300};
    // The window's edges are inclusive: columns 0 to 79 and rows 0 to 24 make 80 by 25.
    info.window = CellRectangle{0, 0, 79, 24};
    return info;
}

// Edges are cell indexes and the buffer is a count, hence the strict comparison: in an 80-column
// buffer right = 79 fits and right = 80 does not. A window of a single cell is allowed.
bool fits(const CellRectangle& window, CellCoordinate buffer) {
    return window.left >= 0 && window.top >= 0 && window.right >= window.left &&
           window.bottom >= window.top && window.right < buffer.x && window.bottom < buffer.y;
}

}  // namespace

// Where a test has put none of its own, the sequence's calls reach one fake
// for the whole test program.
Win32Calls& systemWin32Calls() {
    // Built at the first call and kept until the program ends, so counts, planned failures and
    // state carry over from one test to the next.
    static FakeWin32Calls calls;
    return calls;
}

void FakeWin32Calls::failCall(const std::string& name, int occurrence) {
    std::lock_guard<std::mutex> lock(mutex);
    // One rule is kept per name, and a later one replaces it. Occurrences count from the fake's
    // construction, not from here: after two calls of that name, occurrence 3 means the next one.
    failures[name] = occurrence;
}

void FakeWin32Calls::withoutSystemTexts() {
    std::lock_guard<std::mutex> lock(mutex);
    systemTextsMissing = true;
}

void FakeWin32Calls::setInputCharacter(int character) {
    std::lock_guard<std::mutex> lock(mutex);
    inputCharacter = character;
}

void FakeWin32Calls::setOutputFailure(std::uint32_t code) {
    std::lock_guard<std::mutex> lock(mutex);
    outputFailure = code;
}

FakeWin32Calls::Outcome FakeWin32Calls::outcome() const {
    // The copy is made under the lock, so it is consistent, and later calls do not change it.
    std::lock_guard<std::mutex> lock(mutex);
    return state;
}

bool FakeWin32Calls::succeeds(const std::string& name) {
    // A new name starts at 0, so the first call has count 1. Failed calls count too: with
    // failCall("_fdopen", 2) the first call passes, the second fails and the third passes again.
    const int count = ++callCounts[name];
    const auto failure = failures.find(name);
    if (failure != failures.end() && (failure->second == 0 || failure->second == count)) {
        lastError = failureCode;
        return false;
    }
    lastError = 0;
    return true;
}

bool FakeWin32Calls::allocConsole() {
    std::lock_guard<std::mutex> lock(mutex);
    if (!succeeds("AllocConsole")) return false;
    state.consoleMade = true;
    state.windowVisible = true;
    state.screen = newConsoleScreen();
    return true;
}

bool FakeWin32Calls::freeConsole() {
    std::lock_guard<std::mutex> lock(mutex);
    if (!succeeds("FreeConsole")) return false;
    // consoleMade stays true, so a test can see both that a console was made and that it was given
    // up.
    state.consoleGivenUp = true;
    state.windowVisible = false;
    return true;
}

WindowHandle FakeWin32Calls::getConsoleWindow() {
    std::lock_guard<std::mutex> lock(mutex);
    // succeeds() stands first here and in the other combined conditions, so the call is counted
    // even when the rest of the condition refuses it.
    return succeeds("GetConsoleWindow") && state.consoleMade ? consoleWindowHandle : WindowHandle{};
}

void FakeWin32Calls::showWindow(WindowHandle window, ShowCommand command) {
    std::lock_guard<std::mutex> lock(mutex);
    if (succeeds("ShowWindow") && window == consoleWindowHandle)
        state.windowVisible = command == ShowCommand::show;
}

ConsoleHandle FakeWin32Calls::getStdHandle(StandardDevice device) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!succeeds("GetStdHandle")) return ConsoleHandle{};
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

bool FakeWin32Calls::closeHandle(ConsoleHandle handle) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!succeeds("CloseHandle")) return false;
    // Handles are kept in closing order with repeats, so a handle closed twice appears twice.
    state.closedHandles.push_back(handle);
    return true;
}

bool FakeWin32Calls::getConsoleScreenBufferInfo(ConsoleHandle output, ScreenBufferInfo& info) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!succeeds("GetConsoleScreenBufferInfo") || output != outputHandle) return false;
    info = state.screen;
    return true;
}

bool FakeWin32Calls::fillConsoleOutputAttribute(ConsoleHandle output, std::uint16_t attribute,
                                                std::uint32_t length, CellCoordinate start) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!succeeds("FillConsoleOutputAttribute") || output != outputHandle) return false;
    state.fillAttribute = attribute;
    // This is the length asked for, not clipped to the buffer, and only the latest fill is kept.
    state.cellsFilled = length;
    state.fillStart = start;
    return true;
}

bool FakeWin32Calls::setConsoleTextAttribute(ConsoleHandle output, std::uint16_t attribute) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!succeeds("SetConsoleTextAttribute") || output != outputHandle) return false;
    state.textAttribute = attribute;
    return true;
}

bool FakeWin32Calls::setConsoleScreenBufferSize(ConsoleHandle output, CellCoordinate size) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!succeeds("SetConsoleScreenBufferSize") || output != outputHandle) return false;
    // setConsoleWindowInfo checks against this size, so a window that outgrows the buffer needs
    // the buffer enlarged first: bottom = 299 fits 300 rows, bottom = 300 needs 301.
    state.screen.size = size;
    return true;
}

bool FakeWin32Calls::setConsoleWindowInfo(ConsoleHandle output, bool absolute, const CellRectangle& window) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!succeeds("SetConsoleWindowInfo") || output != outputHandle) return false;
    // As a console does: the window must lie inside the buffer.
    if (!absolute || !fits(window, state.screen.size)) {
        // succeeds() has just set the last error to 0, so the refusal must put its own code there.
        // The old window stays.
        lastError = invalidParameter;
        return false;
    }
    state.screen.window = window;
    return true;
}

bool FakeWin32Calls::setConsoleTitle(const char* title) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!succeeds("SetConsoleTitleA")) return false;
    state.title = title;
    return true;
}

bool FakeWin32Calls::setConsoleMode(ConsoleHandle handle, std::uint32_t mode) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!succeeds("SetConsoleMode") || handle != inputHandle) return false;
    state.inputMode = mode;
    return true;
}

bool FakeWin32Calls::setConsoleCtrlHandler(ControlRoutine routine, bool add) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!succeeds("SetConsoleCtrlHandler")) return false;
    // There is one slot: adding replaces the routine, and removing clears it whichever routine is
    // named.
    state.controlRoutine = add ? routine : nullptr;
    return true;
}

bool FakeWin32Calls::initializeCriticalSection(LockHandle& lock) {
    std::lock_guard<std::mutex> guard(mutex);
    if (!succeeds("InitializeCriticalSection")) return false;
    lock.value = 1;
    state.lockMade = true;
    return true;
}

void FakeWin32Calls::deleteCriticalSection(LockHandle& lock) {
    std::lock_guard<std::mutex> guard(mutex);
    // The result is ignored: the call is counted, but the deletion goes ahead even when a failure
    // is planned.
    succeeds("DeleteCriticalSection");
    // Must be read before the value is zeroed on the next line.
    state.lockDeleted = !lock.isNull();
    lock.value = 0;
}

int FakeWin32Calls::openOsfHandle(ConsoleHandle handle, int flags) {
    std::lock_guard<std::mutex> lock(mutex);
    // Only a text-mode descriptor is what the console needs.
    if (!succeeds("_open_osfhandle") || handle.isNull() || flags != win32::openText) return -1;
    // Numbering starts at 3, above the three standard descriptors. Entries are never erased, so
    // the size gives a fresh number each time: 3, then 4.
    const int descriptor = 3 + static_cast<int>(descriptors.size());
    descriptors[descriptor] = handle;
    return descriptor;
}

StreamHandle FakeWin32Calls::fdopen(int descriptor, const char* mode) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!succeeds("_fdopen") || descriptors.count(descriptor) == 0) return StreamHandle{};
    // The stream's mode must suit its console handle.
    const bool reading = std::strcmp(mode, "r") == 0;
    // Mode "r" goes only with the input handle, and any other mode only with another handle; "w"
    // on the input handle gives false != true and is refused.
    if (reading != (descriptors[descriptor] == inputHandle)) return StreamHandle{};
    // The stream carries its descriptor as its value, which replaceStandardStream looks up again.
    return StreamHandle{descriptor};
}

bool FakeWin32Calls::replaceStandardStream(StandardStream which, StreamHandle stream) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!succeeds("ReplaceStandardStream") || descriptors.count(static_cast<int>(stream.value)) == 0)
        return false;
    state.reboundStreams.insert(which);
    return true;
}

bool FakeWin32Calls::setUnbuffered(StandardStream which) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!succeeds("setvbuf")) return false;
    state.unbufferedStreams.insert(which);
    return true;
}

void FakeWin32Calls::syncWithStdio(bool sync) {
    std::lock_guard<std::mutex> lock(mutex);
    if (succeeds("sync_with_stdio")) state.syncedWithStdio = sync;
}

void FakeWin32Calls::flushStandardInput() {
    std::lock_guard<std::mutex> lock(mutex);
    // finishStandardOutput counts under the same name, so one input flush followed by it makes
    // occurrence 2 of "fflush".
    if (succeeds("fflush")) ++state.inputFlushes;
}

int FakeWin32Calls::getStandardInputCharacter() {
    std::lock_guard<std::mutex> lock(mutex);
    if (!succeeds("getc")) return -1;
    ++state.charactersRead;
    return inputCharacter;
}

void FakeWin32Calls::printLineFeed() {
    std::lock_guard<std::mutex> lock(mutex);
    if (succeeds("printf")) ++state.lineFeeds;
}

std::uint32_t FakeWin32Calls::finishStandardOutput() {
    std::lock_guard<std::mutex> lock(mutex);
    // Only counts the call; the result reported comes from setOutputFailure, not from failCall.
    succeeds("fflush");
    ++state.outputChecks;
    return outputFailure;
}

int FakeWin32Calls::messageBox(WindowHandle owner, const char* text, const char* caption,
                               std::uint32_t style) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!succeeds("MessageBoxA")) return 0;
    // The title is copied now, so a later setConsoleTitle does not alter what the box recorded.
    state.boxes.push_back(ShownBox{owner, text, caption, style, state.title});
    return 1;
}

WindowHandle FakeWin32Calls::getDesktopWindow() {
    std::lock_guard<std::mutex> lock(mutex);
    return succeeds("GetDesktopWindow") ? desktopWindowHandle : WindowHandle{};
}

void FakeWin32Calls::outputDebugString(const char* text) {
    std::lock_guard<std::mutex> lock(mutex);
    succeeds("OutputDebugStringA");
    state.debugOutput += text;
}

std::uint32_t FakeWin32Calls::getLastError() {
    std::lock_guard<std::mutex> lock(mutex);
    // Does not go through succeeds(), which would overwrite the very code being asked for.
    return lastError;
}

char* FakeWin32Calls::formatMessage(std::uint32_t flags, std::uint32_t code, std::uint32_t language) {
    std::lock_guard<std::mutex> lock(mutex);
    const std::uint32_t systemTextFlags = win32::formatMessageFromSystem | win32::formatMessageIgnoreInserts |
                                          win32::formatMessageAllocateBuffer;
    // The flags must match exactly, so an extra one also yields no text.
    if (!succeeds("FormatMessage") || systemTextsMissing || flags != systemTextFlags ||
        language != win32::langUserDefault) {
        return nullptr;
    }
    const std::string text = "System text for " + std::to_string(code) + ".\r\n";
    // The caller owns this array, terminator included, and must return it through localFree, whose
    // delete[] matches this new[].
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.c_str(), text.size() + 1);
    ++state.unfreedSystemTexts;
    return copy;
}

void FakeWin32Calls::localFree(char* text) {
    std::lock_guard<std::mutex> lock(mutex);
    succeeds("LocalFree");
    // Null is not counted, so unfreedSystemTexts is 0 exactly when as many texts came back as were
    // handed out.
    if (text != nullptr) --state.unfreedSystemTexts;
    delete[] text;
}

}  // namespace orvane
