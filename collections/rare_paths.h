// The rare paths of the containers, kept out of their callers.
//
// get, peek, pop and add are small enough to inline into the printer's and
// disposal's recursive walks, whose frames the nesting bound wants small
// (see support/out_of_line.h). What they rarely do stays in functions of its
// own that are never inlined: a misuse is reported through containerError,
// so the string that error() takes is built in that function's frame and
// not in every caller's, and a full vector grows in a method marked
// ORVANE_OUT_OF_LINE.
#ifndef ORVANE_COLLECTIONS_RARE_PATHS_H
#define ORVANE_COLLECTIONS_RARE_PATHS_H

#include "support/error.h"
#include "support/out_of_line.h"

namespace orvane {

[[noreturn]] ORVANE_OUT_OF_LINE inline void containerError(const char* message) { error(message); }

}  // namespace orvane

#endif
