// containerError: how a container's check reports a misuse.
//
// The message goes to error() from a function of its own that is never
// inlined, so the string that error() takes is built in that function's
// frame and not in the frame of every caller of get, peek or pop. Those
// calls are small enough to inline into the printer's and disposal's
// recursive walks, whose frames the nesting bound wants small.
#ifndef ORVANE_COLLECTIONS_CONTAINER_ERROR_H
#define ORVANE_COLLECTIONS_CONTAINER_ERROR_H

#include "support/error.h"

#if defined(__GNUC__) || defined(__clang__)
#define ORVANE_CONTAINER_ERROR_ATTRIBUTES __attribute__((noinline, cold))
#else
#define ORVANE_CONTAINER_ERROR_ATTRIBUTES
#endif

namespace orvane {

[[noreturn]] ORVANE_CONTAINER_ERROR_ATTRIBUTES inline void containerError(const char* message) {
    error(message);
}

}  // namespace orvane

#undef ORVANE_CONTAINER_ERROR_ATTRIBUTES

#endif
