// The name that the program's own lines on standard error begin with, as
// other command-line tools do ("json-demo: cannot read ..."): the base name
// of the path that the program was started by.
#ifndef ORVANE_SUPPORT_PROGRAM_NAME_H
#define ORVANE_SUPPORT_PROGRAM_NAME_H

#include <string>

#include "orvane/support/export.h"

// Not installed, yet exported from the shared support library: the console
// part and the program, each in a shared object or program of its own, call it.

namespace orvane {

// Keeps the base name of `path` (null or empty: the program has no name).
ORVANE_EXPORT void setProgramName(const char* path);

// "json-demo: ", or "" while the program has no name. Held ready, so that a
// report written when memory has run out needs none.
ORVANE_EXPORT const std::string& programMessagePrefix();

}  // namespace orvane

#endif
