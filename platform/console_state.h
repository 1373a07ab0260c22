// The console's process-wide state, shared by the set-up and the shut-down.
// Internal to the platform layer and its tests.
#ifndef ORVANE_PLATFORM_CONSOLE_STATE_H
#define ORVANE_PLATFORM_CONSOLE_STATE_H

#include "platform/console_platform.h"

namespace orvane {

struct ConsoleState {
    // The console's window: hidden and shown by set-up, and the owner of its
    // failure box.
    WindowHandle consoleWindow;
    // The console's output handle: every screen-buffer call goes to it.
    ConsoleHandle consoleOutput;
    // Made by set-up and taken by nobody; deleted only when set-up fails.
    LockHandle consoleLock;
};

ConsoleState& consoleState();

// Puts the console state back to how the process starts, so that a test can
// set up and close the console again. The program itself never calls it.
void resetConsoleStateForTesting();

}  // namespace orvane

#endif
