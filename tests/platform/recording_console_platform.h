// A console platform for tests: logs every call, in order and with its
// arguments, and makes the calls it is told to fail fail.
//
// It keeps a small model of a new console (an 80 by 300 buffer showing an
// 80 by 25 window), so that the window calls succeed and fail as a console's
// would. It may be called from many threads at once.
#ifndef ORVANE_TESTS_PLATFORM_RECORDING_CONSOLE_PLATFORM_H
#define ORVANE_TESTS_PLATFORM_RECORDING_CONSOLE_PLATFORM_H

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/console_platform.h"

namespace orvane {

class RecordingConsolePlatform : public ConsolePlatform {
public:
    // Handles and windows the double hands out.
    static constexpr ConsoleHandle inputHandle{10};
    static constexpr ConsoleHandle outputHandle{11};
    static constexpr ConsoleHandle errorHandle{12};
    static constexpr WindowHandle consoleWindowHandle{100};
    static constexpr WindowHandle desktopWindowHandle{200};
    // The last-error code that a failed call leaves.
    static constexpr std::uint32_t failureCode = 6;

    // The call named `name` (as the log names it, e.g. "_fdopen") fails:
    // every time when `occurrence` is 0, else only its occurrence-th call.
    void failCall(const std::string& name, int occurrence = 0);
    // formatMessage has no text for any code.
    void withoutSystemTexts() { systemTextsMissing = true; }
    // What getc gives.
    void setInputCharacter(int character) { inputCharacter = character; }
    // What finishStandardOutput reports.
    void setOutputFailure(std::uint32_t code) { outputFailure = code; }

    struct ShownBox {
        WindowHandle owner;
        std::string text;
        std::string caption;
        std::uint32_t style;
    };

    // Every call so far, e.g. "SetConsoleMode(input, 15)".
    std::vector<std::string> calls() const;
    // Only the calls whose log line starts with `prefix`.
    std::vector<std::string> callsStartingWith(const std::string& prefix) const;
    std::vector<ShownBox> messageBoxes() const;
    // Everything written to the debugger output, run together.
    std::string debugOutput() const;
    // The texts of formatMessage not yet given back with localFree.
    int unfreedSystemTexts() const;

    bool allocConsole() override;
    bool freeConsole() override;
    WindowHandle getConsoleWindow() override;
    bool showWindow(WindowHandle window, ShowCommand command) override;
    ConsoleHandle getStdHandle(StandardDevice device) override;
    bool closeHandle(ConsoleHandle handle) override;
    bool getConsoleScreenBufferInfo(ConsoleHandle output, ScreenBufferInfo& info) override;
    bool fillConsoleOutputAttribute(ConsoleHandle output, std::uint16_t attribute, std::uint32_t length,
                                    CellCoordinate start, std::uint32_t& cellsWritten) override;
    bool setConsoleTextAttribute(ConsoleHandle output, std::uint16_t attribute) override;
    bool setConsoleScreenBufferSize(ConsoleHandle output, CellCoordinate size) override;
    bool setConsoleWindowInfo(ConsoleHandle output, bool absolute, const CellRectangle& window) override;
    bool setConsoleTitle(const char* title) override;
    bool setConsoleMode(ConsoleHandle handle, std::uint32_t mode) override;
    bool setConsoleCtrlHandler(ControlRoutine routine, bool add) override;
    bool initializeCriticalSection(LockHandle& lock) override;
    void deleteCriticalSection(LockHandle& lock) override;
    int openOsfHandle(ConsoleHandle handle, bool textMode) override;
    StreamHandle fdopen(int descriptor, const char* mode) override;
    bool replaceStandardStream(StandardStream which, StreamHandle stream) override;
    bool setUnbuffered(StandardStream which) override;
    void syncWithStdio(bool sync) override;
    void flushStandardInput() override;
    int getStandardInputCharacter() override;
    void printLineFeed() override;
    int messageBox(WindowHandle owner, const char* text, const char* caption, std::uint32_t style) override;
    WindowHandle getDesktopWindow() override;
    void outputDebugString(const char* text) override;
    std::uint32_t getLastError() override;
    char* formatMessage(std::uint32_t flags, std::uint32_t code, std::uint32_t language) override;
    void localFree(char* text) override;
    std::uint32_t finishStandardOutput() override;

    // The routine that setConsoleCtrlHandler registered, if any.
    ControlRoutine controlRoutine() const;

private:
    // Logs the call; false when it is to fail (and then the last error is set).
    bool record(const std::string& name, const std::string& arguments = "");

    mutable std::mutex mutex;
    std::vector<std::string> log;
    std::map<std::string, int> callCounts;
    std::map<std::string, int> failures;  // name -> occurrence (0: every)
    std::vector<ShownBox> boxes;
    std::string debugText;
    std::uint32_t lastError = 0;
    bool systemTextsMissing = false;
    int inputCharacter = '\n';
    std::uint32_t outputFailure = 0;
    int liveSystemTexts = 0;
    ControlRoutine routine = nullptr;
    ScreenBufferInfo buffer = newConsoleBuffer();

    static ScreenBufferInfo newConsoleBuffer();
};

}  // namespace orvane

#endif
