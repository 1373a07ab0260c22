// A program in the library's console environment. It supplies
// orvane::applicationMain; the environment's process entry (orvane::console)
// gives it its console (a window of its own on Windows, the terminal
// elsewhere), runs it with error() switched to throwing, reports an error
// that escapes it as "Error: <message>", and at the end asks for Enter where
// someone can press it.
#include <iostream>
#include <string>

#include <orvane/collections/vector.h>
#include <orvane/platform/runner.h>
#include <orvane/support/error.h>

namespace orvane {

int applicationMain() {
    Vector<std::string> steps;
    steps.add("console set up");
    steps.add("application running");
    for (int i = 0; i < steps.size(); ++i) {
        std::cout << i + 1 << ". " << steps.get(i) << std::endl;
    }
    // The runner has switched the error channel to throwing.
    try {
        steps.get(steps.size());
    } catch (const ErrorException& e) {
        std::cout << "caught: " << e.getMessage() << std::endl;
    }
    return 0;
}

}  // namespace orvane
