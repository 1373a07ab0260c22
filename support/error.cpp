#include "support/error.h"

#include <cstdlib>
#include <iostream>
#include <utility>

namespace orvane {

bool throwErrors = false;

ErrorException::ErrorException(std::string text) : message(std::move(text)) {}

std::string ErrorException::getMessage() const { return message; }

void error(std::string message) {
    if (throwErrors) throw ErrorException(std::move(message));
    std::cerr << "Error: " << message << std::endl;
    // A normal exit: static objects are destroyed, the stack is not unwound.
    std::exit(EXIT_FAILURE);
}

}  // namespace orvane
