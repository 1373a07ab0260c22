// The application of console-probe.exe, a small program that the Wine tests
// run in place of the demo: it goes through the same process entry, and the
// environment variable ORVANE_PROBE picks what it does, since the tests
// cannot reach into a GUI program any other way.
//
//   (unset)  one line each through std::cout, printf and std::cerr
//   ask      asks for a line on the console, with neither a line end nor a
//            flush after the question, and writes the answer back
//   error    writes a line, then raises an error that escapes the program
//   rows     asks for a window taller than the buffer, then writes a line
//   flood    writes numbered lines for up to a minute, until stopped
//   out-of-memory
//            writes a line, then asks for more memory than the process can
//            have (half the address space)
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <limits>
#include <new>
#include <string>

#include "orvane/platform/runner.h"
#include "orvane/support/error.h"
#include "platform/console.h"

namespace orvane {

int applicationMain() {
    const char* chosen = std::getenv("ORVANE_PROBE");
    const std::string mode = chosen != nullptr ? chosen : "";
    if (mode == "ask") {
        // Untied, reading does not flush std::cout: the question shows only
        // if the formatted stream reaches the console unbuffered.
        std::cin.tie(nullptr);
        std::cout << "Type a line: ";
        std::string line;
        std::getline(std::cin, line);
        std::cout << "got: " << line << std::endl;
    } else if (mode == "error") {
        std::cout << "before the error" << std::endl;
        error("the probe failed on purpose");
    } else if (mode == "flood") {
        const std::time_t end = std::time(nullptr) + 60;
        for (long line = 0; std::time(nullptr) < end; ++line) std::cout << "flood " << line << std::endl;
    } else if (mode == "out-of-memory") {
        std::cout << "before running out" << std::endl;
        // Read at run time, so that the compiler sees no size to object to.
        const volatile std::size_t halfTheAddressSpace = std::numeric_limits<std::size_t>::max() / 2;
        ::operator delete(::operator new(halfTheAddressSpace));
    } else if (mode == "rows") {
        setConsoleRows(3000);
        std::cout << "after the rows" << std::endl;
    } else {
        std::cout << "line one from cout" << std::endl;
        std::printf("line two from printf\n");
        std::cerr << "line three from cerr" << std::endl;
    }
    return 0;
}

}  // namespace orvane
