// What the Windows console keeps beyond the interface of console.h: the
// control routine it registers, and the state that its tests put back.
#ifndef ORVANE_PLATFORM_WIN32_WIN32_CONSOLE_H
#define ORVANE_PLATFORM_WIN32_WIN32_CONSOLE_H

#include <cstdint>

namespace orvane {

// The console control routine: closes the streams for the interrupt, break,
// close, log-off and shut-down events, nothing for any other code, and
// returns false for every event so that the system's default handling ends
// the process.
bool consoleControlHandler(std::uint32_t event);

// Puts the console's state back to how the process starts, so that a test
// can set up and close the console again. The program never calls it.
void resetWin32ConsoleForTesting();

}  // namespace orvane

#endif
