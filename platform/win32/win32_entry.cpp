// The process entry of the Windows build: a GUI-subsystem program, which the
// system starts without a console. It uses none of its arguments.
#include <windows.h>

#include <cstdlib>

#include "platform/process_entry.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // The runtime parses the command line for GUI programs too; only the
    // program's name is used, for the report of an unwritable output.
    return orvane::runProcess(__argv != nullptr ? __argv[0] : nullptr);
}
