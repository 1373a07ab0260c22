// What json-demo's command line may ask for besides the demo: its usage or
// its version. Both are answered on standard output before the console is
// opened, so the terminal is left as it was and nothing waits for Enter.
// Every other argument is ignored. The Windows program has no standard
// output and takes no arguments; only the POSIX entry asks this.
#ifndef ORVANE_APP_COMMAND_LINE_H
#define ORVANE_APP_COMMAND_LINE_H

#include <cstdio>

namespace orvane {

enum class CommandLineRequest { runDemo, showHelp, showVersion };

// The first of "--help" and "--version" among the arguments after the
// program's name; runDemo when there is neither.
CommandLineRequest requestOf(int argc, const char* const* argv);

// The text that answers a request other than runDemo.
const char* answerTo(CommandLineRequest request);

// Writes the answer to `out`. Returns the exit status: 0, or 1 after a line
// on `errors` when `out` could not be written (`programPath` names the
// program in it, as in its other lines on standard error).
int printAnswer(CommandLineRequest request, const char* programPath, std::FILE* out, std::FILE* errors);

}  // namespace orvane

#endif
