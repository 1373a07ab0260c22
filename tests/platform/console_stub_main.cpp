// A stand-in program for the end-to-end console tests: linked with the real
// process entry, it prints what the ORVANE_STUB variable asks for.
//
//   (unset)  three lines
//   many     200000 lines
//   error    a line, then an error that escapes the program
//   endless  "started" (not flushed), then a line every 10 ms until a
//            signal ends it
//   foreign  a line, then an exception that is not the library's
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/runner.h"
#include "support/error.h"

namespace orvane {

int applicationMain() {
    const char* mode = std::getenv("ORVANE_STUB");
    const std::string what = mode != nullptr ? mode : "";
    if (what == "many") {
        for (int i = 1; i <= 200000; ++i) std::cout << "{\"line\":" << i << "}" << std::endl;
        return 0;
    }
    if (what == "error") {
        std::cout << "line 1" << std::endl;
        error("the stub failed on purpose");
    }
    if (what == "foreign") {
        std::cout << "line 1" << std::endl;
        throw std::runtime_error("not the library's");
    }
    if (what == "endless") {
        // No flush: on a terminal it shows at once all the same.
        std::cout << "started\n";
        for (;;) {
            // One insertion per line, so a signal never falls inside one.
            std::cout << "tick\n" << std::flush;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    for (int i = 1; i <= 3; ++i) std::cout << "line " << i << std::endl;
    return 0;
}

}  // namespace orvane
