#include "orvane/support/internal/assertions.h"

#include <cstdio>
#include <cstdlib>

namespace orvane {

// Defined in every build, so that objects built with and without the checks
// link together.
[[noreturn]] void assertionFailed(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
    std::fflush(stderr);
    std::abort();
}

}  // namespace orvane
