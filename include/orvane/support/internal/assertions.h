// ORVANE_ASSERT: checks, in the debug and sanitizer builds, an invariant
// that the code relies on and that no input can break unless the code
// itself is wrong.
//
// Active where ORVANE_ASSERTIONS is defined (the build option of the same
// name; on in the dev, asan and fuzz presets), and compiled out everywhere
// else, the optimised builds included, so it costs them nothing. A failed
// check names the condition, the file and the line on standard error and
// aborts, which the sanitizers and the fuzzer report as a crash.
#ifndef ORVANE_SUPPORT_ASSERTIONS_H
#define ORVANE_SUPPORT_ASSERTIONS_H

#include "orvane/support/export.h"

#ifdef ORVANE_ASSERTIONS

namespace orvane {
[[noreturn]] ORVANE_EXPORT void assertionFailed(const char* condition, const char* file, int line);
}  // namespace orvane

#define ORVANE_ASSERT(condition) \
    ((condition) ? static_cast<void>(0) : ::orvane::assertionFailed(#condition, __FILE__, __LINE__))

#else

#define ORVANE_ASSERT(condition) static_cast<void>(0)

#endif

#endif
