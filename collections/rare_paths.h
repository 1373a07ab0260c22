// The rare paths of the containers, kept out of their callers.
//
// get, peek, pop and add are small enough to inline into the printer's and
// disposal's recursive walks, whose frames the nesting bound wants small
// (see app/out_of_line.h). What they rarely do stays in functions of its
// own that are never inlined: a misuse is reported through containerError,
// so the string that error() takes is built in that function's frame and
// not in every caller's, and a full vector grows in a method marked
// ORVANE_RARE_PATH.
#ifndef ORVANE_COLLECTIONS_RARE_PATHS_H
#define ORVANE_COLLECTIONS_RARE_PATHS_H

#include "support/error.h"

#if defined(__GNUC__) || defined(__clang__)
#define ORVANE_RARE_PATH __attribute__((noinline))
#else
#define ORVANE_RARE_PATH
#endif

namespace orvane {

[[noreturn]] ORVANE_RARE_PATH inline void containerError(const char* message) { error(message); }

}  // namespace orvane

#endif
