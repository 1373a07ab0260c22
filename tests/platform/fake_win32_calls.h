// The Win32 calls of the console's sequence, faked for its tests on any
// system: a small console that the calls change as the system's would, and
// that can make any one call fail. The tests read back what came of the
// calls (the console's sizes, colours, title and modes, the boxes shown,
// what was given back), not the calls themselves.
//
// A new console has an 80 by 300 buffer showing an 80 by 25 window. It may
// be called from many threads at once.
#ifndef ORVANE_TESTS_PLATFORM_FAKE_WIN32_CALLS_H
#define ORVANE_TESTS_PLATFORM_FAKE_WIN32_CALLS_H

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/win32/win32_calls.h"

namespace orvane {

class FakeWin32Calls : public Win32Calls {
public:
    static constexpr ConsoleHandle inputHandle{10};
    static constexpr ConsoleHandle outputHandle{11};
    static constexpr ConsoleHandle errorHandle{12};
    static constexpr WindowHandle consoleWindowHandle{100};
    static constexpr WindowHandle desktopWindowHandle{200};
    // The last-error code that a failed call leaves. A call that succeeds
    // leaves 0, so a code read late is the wrong one.
    static constexpr std::uint32_t failureCode = 6;
    // What a window that does not fit its buffer leaves.
    static constexpr std::uint32_t invalidParameter = 87;

    // The call named `name` (its system name, e.g. "_fdopen") fails: every
    // time when `occurrence` is 0, else only its occurrence-th call.
    void failCall(const std::string& name, int occurrence = 0);
    // formatMessage has no text for any code.
    void withoutSystemTexts();
    // What getc gives.
    void setInputCharacter(int character);
    // What finishStandardOutput reports.
    void setOutputFailure(std::uint32_t code);

    struct ShownBox {
        WindowHandle owner;
        std::string text;
        std::string caption;
        std::uint32_t style;
        // The console's title while the box was shown.
        std::string titleThen;
    };

    // What the calls made of the console.
    struct Outcome {
        bool consoleMade = false;
        bool consoleGivenUp = false;
        bool windowVisible = false;
        std::string title;
        ScreenBufferInfo screen;
        std::uint16_t textAttribute = 0;
        // The attribute given to cells, and how many from which cell.
        std::uint16_t fillAttribute = 0;
        std::uint32_t cellsFilled = 0;
        CellCoordinate fillStart;
        std::uint32_t inputMode = 0;
        ControlRoutine controlRoutine = nullptr;
        bool lockMade = false;
        bool lockDeleted = false;
        // The standard streams that took a console stream's place, and those
        // then made unbuffered.
        std::set<StandardStream> reboundStreams;
        std::set<StandardStream> unbufferedStreams;
        bool syncedWithStdio = false;
        int inputFlushes = 0;
        int charactersRead = 0;
        int lineFeeds = 0;
        std::vector<ConsoleHandle> closedHandles;
        int outputChecks = 0;
        std::vector<ShownBox> boxes;
        // Everything written to the debugger output, run together.
        std::string debugOutput;
        // The texts of formatMessage not yet given back with localFree.
        int unfreedSystemTexts = 0;
    };

    Outcome outcome() const;

    bool allocConsole() override;
    bool freeConsole() override;
    WindowHandle getConsoleWindow() override;
    void showWindow(WindowHandle window, ShowCommand command) override;
    ConsoleHandle getStdHandle(StandardDevice device) override;
    bool closeHandle(ConsoleHandle handle) override;
    bool getConsoleScreenBufferInfo(ConsoleHandle output, ScreenBufferInfo& info) override;
    bool fillConsoleOutputAttribute(ConsoleHandle output, std::uint16_t attribute, std::uint32_t length,
                                    CellCoordinate start) override;
    bool setConsoleTextAttribute(ConsoleHandle output, std::uint16_t attribute) override;
    bool setConsoleScreenBufferSize(ConsoleHandle output, CellCoordinate size) override;
    bool setConsoleWindowInfo(ConsoleHandle output, bool absolute, const CellRectangle& window) override;
    bool setConsoleTitle(const char* title) override;
    bool setConsoleMode(ConsoleHandle handle, std::uint32_t mode) override;
    bool setConsoleCtrlHandler(ControlRoutine routine, bool add) override;
    bool initializeCriticalSection(LockHandle& lock) override;
    void deleteCriticalSection(LockHandle& lock) override;
    int openOsfHandle(ConsoleHandle handle, int flags) override;
    StreamHandle fdopen(int descriptor, const char* mode) override;
    bool replaceStandardStream(StandardStream which, StreamHandle stream) override;
    bool setUnbuffered(StandardStream which) override;
    void syncWithStdio(bool sync) override;
    void flushStandardInput() override;
    int getStandardInputCharacter() override;
    void printLineFeed() override;
    std::uint32_t finishStandardOutput() override;
    int messageBox(WindowHandle owner, const char* text, const char* caption, std::uint32_t style) override;
    WindowHandle getDesktopWindow() override;
    void outputDebugString(const char* text) override;
    std::uint32_t getLastError() override;
    char* formatMessage(std::uint32_t flags, std::uint32_t code, std::uint32_t language) override;
    void localFree(char* text) override;

private:
    // Counts the call; false when it is to fail, and then the last error is
    // failureCode. The caller holds the lock.
    bool succeeds(const std::string& name);

    mutable std::mutex mutex;
    std::map<std::string, int> callCounts;
    std::map<std::string, int> failures;  // name -> occurrence (0: every)
    std::uint32_t lastError = 0;
    bool systemTextsMissing = false;
    int inputCharacter = '\n';
    std::uint32_t outputFailure = 0;
    // Descriptors handed out by openOsfHandle, and the handle under each.
    std::map<int, ConsoleHandle> descriptors;
    Outcome state;
};

}  // namespace orvane

#endif
