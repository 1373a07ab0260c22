// What each of the scanner's parts takes for granted when it is called,
// checked in the development and sanitizer builds and compiled out of the
// optimised one (ORVANE_SCANNER_CHECKS, set by the build). A broken
// precondition is a fault of the scanner itself, never of its input, so it
// ends the program with the condition and where it was stated.
#ifndef ORVANE_SCANNER_PRECONDITIONS_H
#define ORVANE_SCANNER_PRECONDITIONS_H

#if ORVANE_SCANNER_CHECKS
#include <cstdio>
#include <cstdlib>

#define SCANNER_EXPECTS(condition)                                                               \
    do {                                                                                         \
        if (!(condition)) {                                                                      \
            std::fprintf(stderr, "%s:%d: scanner precondition failed: %s\n", __FILE__, __LINE__, \
                         #condition);                                                            \
            std::abort();                                                                        \
        }                                                                                        \
    } while (false)
#else
// Not evaluated, but still compiled, so it cannot rot.
#define SCANNER_EXPECTS(condition) static_cast<void>(sizeof(condition))
#endif

#endif
