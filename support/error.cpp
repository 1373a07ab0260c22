/*
 * Reports a fatal error in one of two ways, picked at each call by throwErrors: a catchable
 * ErrorException, or a line on stderr and process exit.
 */
#include "orvane/support/error.h"

#include <cstdlib>
#include <iostream>
#include <string_view>
#include <utility>

#include "orvane/support/internal/block_pool.h"

namespace orvane {

bool throwErrors = false;

ErrorException::ErrorException(std::string text) : message(std::move(text)) {}

std::string ErrorException::getMessage() const { return message; }

namespace {

// A normal exit: static objects are destroyed, the stack is not unwound.
[[noreturn]] void reportAndExit(std::string_view message) {
    std::cerr << "Error: " << message << std::endl;
    // Must precede std::exit, which does not return and itself runs the static destructors.
    pooling::noteEndingOnError();
    std::exit(EXIT_FAILURE);
}

}  // namespace

void error(std::string message) {
    if (throwErrors) throw ErrorException(std::move(message));
    // The message is still intact here, since only the throwing branch moves from it.
    reportAndExit(message);
}

void error(const char* message) {
    if (throwErrors) throw ErrorException(message);
    reportAndExit(message);
}

}  // namespace orvane
