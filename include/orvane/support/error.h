// The one error channel of the library.
//
// Every operation that finds bad input or misuse calls error() with a fixed,
// single-line message. Before the program runner switches the channel over,
// error() writes "Error: <message>" to standard error and ends the process
// with status 1; afterwards it throws ErrorException, which the application
// may catch. error() never returns either way.
#ifndef ORVANE_SUPPORT_ERROR_H
#define ORVANE_SUPPORT_ERROR_H

#include <exception>
#include <string>

#include "orvane/support/export.h"

namespace orvane {

class ORVANE_EXPORT ErrorException : public std::exception {
public:
    explicit ErrorException(std::string text);

    // The message exactly as it was raised: no prefix, no line end.
    // what() is the standard base's own and deliberately does not return it.
    virtual std::string getMessage() const;

private:
    std::string message;
};

// False until the program runner sets it, once, before the application runs.
// True: error() throws. False: error() reports and ends the process.
ORVANE_EXPORT extern bool throwErrors;

[[noreturn]] ORVANE_EXPORT void error(std::string message);

// The same for a fixed message. The caller builds no string of its own, so
// it has nothing to clean up when the exception passes through its frame:
// the text is copied straight into the exception.
[[noreturn]] ORVANE_EXPORT void error(const char* message);

}  // namespace orvane

#endif
