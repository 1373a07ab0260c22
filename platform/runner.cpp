#include "platform/runner.h"

#include <iostream>
#include <string>

#include "support/error.h"

namespace orvane {

int runMain() {
    throwErrors = true;
    try {
        return applicationMain();
    } catch (ErrorException& caught) {
        const std::string text = "Error: " + caught.getMessage();
        std::cerr << text << std::endl;
        // The "Error!" box goes through the console layer once it exists.
        return 1;
    }
}

}  // namespace orvane
