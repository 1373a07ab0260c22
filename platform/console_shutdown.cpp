// Console shut-down: the exit prompt, and the once-only closing of the
// console's streams that both the exit sequence and the control routine run.
#include <atomic>
#include <string>

#include "platform/console.h"
#include "platform/console_platform.h"
#include "platform/console_state.h"

namespace orvane {

namespace {

// Set by the first closeConsoleStreams and never cleared. The main thread
// and the control routine share nothing else.
std::atomic_flag streamsClosed = ATOMIC_FLAG_INIT;

// Control events.
const std::uint32_t interruptEvent = 0;  // Ctrl+C
const std::uint32_t breakEvent = 1;      // Ctrl+Break
const std::uint32_t closeEvent = 2;      // the console window closed
const std::uint32_t logoffEvent = 5;
const std::uint32_t shutdownEvent = 6;

}  // namespace

void pauseBeforeExit() {
    ConsolePlatform& platform = consolePlatform();
    setConsoleTitle("Press [Enter] to exit");
    platform.flushStandardInput();
    // Input arrives a line at a time, so this returns when Enter is pressed.
    // What was read, and the end of input or a read error, are all ignored.
    platform.getStandardInputCharacter();
}

// The title is taken by value: the operation's interface gives it its own copy.
void setConsoleTitle(std::string title) {  // NOLINT(performance-unnecessary-value-param)
    consolePlatform().setConsoleTitle(title.c_str());
}

void closeConsoleStreams() {
    if (streamsClosed.test_and_set()) return;
    ConsolePlatform& platform = consolePlatform();
    platform.printLineFeed();
    platform.closeHandle(platform.getStdHandle(StandardDevice::output));
    // Also the handle under the re-bound standard input: closed once, here.
    platform.closeHandle(platform.getStdHandle(StandardDevice::input));
}

bool consoleControlHandler(std::uint32_t event) {
    switch (event) {
        case interruptEvent:
        case breakEvent:
        case closeEvent:
        case logoffEvent:
        case shutdownEvent:
            closeConsoleStreams();
            break;
        default:
            break;
    }
    // Not handled: the event goes on to the system's default handling, which
    // ends the process.
    return false;
}

void resetConsoleStateForTesting() {
    consoleState() = ConsoleState{};
    streamsClosed.clear();
}

}  // namespace orvane
