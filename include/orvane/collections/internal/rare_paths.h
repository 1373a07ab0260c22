// The rare paths of the containers, kept out of their callers: a misuse is
// reported through containerError, so the string that error() takes is
// built in its frame and not in that of every caller that inlines get,
// peek, pop or add (the JSON walks' frame budget, app/nesting_bound.h).
#ifndef ORVANE_COLLECTIONS_RARE_PATHS_H
#define ORVANE_COLLECTIONS_RARE_PATHS_H

#include "orvane/support/error.h"
#include "orvane/support/internal/out_of_line.h"

namespace orvane {

[[noreturn]] ORVANE_OUT_OF_LINE inline void containerError(const char* message) { error(message); }

}  // namespace orvane

#endif
