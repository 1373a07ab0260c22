/// @file
/// The one error channel of the library.
///
/// Every operation that finds bad input or misuse calls error() with a fixed,
/// single-line message. Before the program runner switches the channel over,
/// error() writes "Error: <message>" to standard error and ends the process
/// with status 1; afterwards it throws ErrorException, which the application
/// may catch. error() never returns either way.
#ifndef ORVANE_SUPPORT_ERROR_H
#define ORVANE_SUPPORT_ERROR_H

#include <exception>
#include <string>

#include "orvane/support/export.h"

/// The library: containers, the token scanner, the error channel, integer
/// conversion and the console environment's runner.
namespace orvane {

/// What error() throws once the program runner has switched the channel
/// over.
class ORVANE_EXPORT ErrorException : public std::exception {
public:
    /// An exception that carries `text` as its message.
    explicit ErrorException(std::string text);

    /// The message exactly as it was raised: no prefix, no line end.
    /// what() is the standard base's own and deliberately does not return it.
    virtual std::string getMessage() const;

private:
    std::string message;
};

/// Whether error() throws. False at start: a program with a `main` of its
/// own gets "Error: <message>" on standard error and exit status 1 from the
/// first error, Stack::pop() on an empty stack among them. Set it to true,
/// once, before using the library, to have every error thrown as
/// ErrorException instead:
/// @code
/// orvane::throwErrors = true;
/// try {
///     orvane::Stack<int>().pop();
/// } catch (const orvane::ErrorException& e) {
///     std::cout << e.getMessage() << '\n';  // pop: Attempting to pop an empty stack
/// }
/// @endcode
/// A program in the console environment (orvane::applicationMain in place of
/// `main`) has it set by the runner before applicationMain starts.
ORVANE_EXPORT extern bool throwErrors;

/// Raises `message`: throws ErrorException with it, or, before the runner
/// has switched the channel over, writes "Error: <message>" to standard
/// error and ends the process with status 1.
[[noreturn]] ORVANE_EXPORT void error(std::string message);

/// The same for a fixed message. The caller builds no string of its own, so
/// it has nothing to clean up when the exception passes through its frame:
/// the text is copied straight into the exception.
[[noreturn]] ORVANE_EXPORT void error(const char* message);

}  // namespace orvane

#endif
