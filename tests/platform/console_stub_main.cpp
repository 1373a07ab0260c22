// A stand-in program for the end-to-end console tests: linked with the real
// process entry, it prints what the ORVANE_STUB variable asks for.
//
//   (unset)  three lines
//   many     200000 lines
//   error    a line, then an error that escapes the program
//   endless  "started" (not flushed), then a line every 10 ms until a
//            signal ends it
//   long_lines
//            lines until a signal ends them: line k is k, a colon, and
//            longLineLengths[k % 9] times the letter 'a' + k % 26; many are
//            longer than standard output's buffer, and are handed over in
//            pieces of 64 KiB (as the JSON printer does) or in one
//   unflushed
//            "shown at once" with no flush and no line end, then waits until
//            a signal ends it
//   foreign  a line, then an exception that is not the library's
//   out_of_memory
//            a line, then memory taken in small blocks until none is left;
//            only under a limit of address space (else status 3)
//   out_of_memory_where_nothing_unwinds
//            a line, then std::bad_alloc out of a function that may not
//            throw
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <iostream>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "orvane/platform/runner.h"
#include "orvane/support/error.h"

namespace orvane {

namespace {

bool addressSpaceLimited() {
    struct rlimit limit {};
    return ::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
}

[[noreturn]] void runOutOfMemory() { throw std::bad_alloc(); }

const std::size_t longLineLengths[] = {5, 200000, 70, 65536, 300, 131071, 1, 100000, 65535};

[[noreturn]] void printLongLines() {
    const std::size_t piece = std::size_t{64} * 1024;
    for (unsigned k = 0;; ++k) {
        const std::string line =
            std::to_string(k) + ":" + std::string(longLineLengths[k % 9], static_cast<char>('a' + k % 26));
        if (k % 3 == 2) {
            std::cout.write(line.data(), static_cast<std::streamsize>(line.size()));
        } else {
            for (std::size_t at = 0; at < line.size(); at += piece) {
                std::cout.write(line.data() + at,
                                static_cast<std::streamsize>(std::min(piece, line.size() - at)));
            }
        }
        std::cout << std::endl;
    }
}

// A destructor may not throw: what it lets out ends in std::terminate.
struct FailsWhileDestroyed {
    ~FailsWhileDestroyed() { runOutOfMemory(); }
};

}  // namespace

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
    if (what == "out_of_memory") {
        if (!addressSpaceLimited()) return 3;
        std::cout << "line 1" << std::endl;
        std::vector<std::string> held;
        for (;;) held.emplace_back(200, 'x');
    }
    if (what == "out_of_memory_where_nothing_unwinds") {
        std::cout << "line 1" << std::endl;
        { const FailsWhileDestroyed failing; }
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
    if (what == "long_lines") printLongLines();
    if (what == "unflushed") {
        std::cout << "shown at once";
        for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    for (int i = 1; i <= 3; ++i) std::cout << "line " << i << std::endl;
    return 0;
}

}  // namespace orvane
