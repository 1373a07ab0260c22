/*
 * Runs applicationMain with throwErrors set, and turns an ErrorException that escapes it into a
 * line on standard error, an error box and status 1.
 */
#include "orvane/platform/runner.h"

#include <iostream>
#include <string>

#include "orvane/support/error.h"
#include "platform/console.h"

namespace orvane {

int runMain() {
    throwErrors = true;
    try {
        return applicationMain();
    } catch (ErrorException& caught) {
        const std::string text = "Error: " + caught.getMessage();
        std::cerr << text << std::endl;
        showErrorBox(text.c_str());
        return 1;
    }
}

}  // namespace orvane
