/// @file
/// The program runner: the frame in which the application's own code runs.
#ifndef ORVANE_PLATFORM_RUNNER_H
#define ORVANE_PLATFORM_RUNNER_H

#include "orvane/support/export.h"

namespace orvane {

/// The application's main function, supplied by the application.
ORVANE_EXPORT int applicationMain();

/// Switches error() over to throwing, runs applicationMain() and returns its
/// result. An ErrorException that escapes it is reported as
/// "Error: <message>" on standard error and in a box captioned "Error!",
/// and the result is then 1. No other exception is caught.
ORVANE_EXPORT int runMain();

}  // namespace orvane

#endif
