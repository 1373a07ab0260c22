// The library's error channel around container misuse: once throwErrors is
// set, a misuse throws ErrorException instead of ending the process, and the
// program can report it and go on.
#include <iostream>
#include <string>

#include <orvane/collections/stack.h>
#include <orvane/collections/vector.h>
#include <orvane/support/error.h>
#include <orvane/support/integer_conversion.h>

namespace {

template <typename Action>
void attempt(const char* what, Action action) {
    try {
        action();
        std::cout << what << ": fine\n";
    } catch (const orvane::ErrorException& e) {
        std::cout << what << ": caught \"" << e.getMessage() << "\"\n";
    }
}

}  // namespace

int main() {
    orvane::throwErrors = true;

    orvane::Vector<int> numbers;
    numbers.add(7);
    orvane::Stack<std::string> names;

    attempt("numbers.get(0)", [&] { static_cast<void>(numbers.get(0)); });
    attempt("numbers.get(1)", [&] { static_cast<void>(numbers.get(1)); });
    attempt("names.pop()", [&] { static_cast<void>(names.pop()); });
    attempt("stringToInteger(\"42\")", [] { static_cast<void>(orvane::stringToInteger("42")); });
    attempt("stringToInteger(\"4x2\")", [] { static_cast<void>(orvane::stringToInteger("4x2")); });
    return 0;
}
