#include "orvane/platform/runner.h"

#include <iostream>
#include <string>

#include "orvane/support/error.h"
#include "platform/console_platform.h"

namespace orvane {

int runMain() {
    throwErrors = true;
    try {
        return applicationMain();
    } catch (ErrorException& caught) {
        const std::string text = "Error: " + caught.getMessage();
        std::cerr << text << std::endl;
        // MB_OK | MB_ICONERROR | MB_TOPMOST, no owner window.
        const std::uint32_t errorBoxStyle = 0x40010;
        consolePlatform().messageBox(WindowHandle{}, text.c_str(), "Error!", errorBoxStyle);
        return 1;
    }
}

}  // namespace orvane
