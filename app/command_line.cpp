/*
 * Turns the command line into a request, and a request into fixed text written to a stream. The
 * caller passes the result of requestOf to printAnswer, which gets its text from answerTo. Nothing
 * is kept between these calls.
 */
#include "app/command_line.h"

#include <cerrno>
#include <cstring>

#include "orvane/version.h"
#include "support/program_name.h"

namespace orvane {

namespace {

const char* const helpText =
    "Usage: json-demo [--help | --version]\n"
    "\n"
    "Reads quorvel-primitive-data.txt in the current directory and prints each\n"
    "value in it on a line of its own, compact, dictionary keys sorted. A\n"
    "malformed value prints its error message instead, and reading goes on.\n"
    "A missing file reads as an empty one, and standard error says where it\n"
    "was looked for. On a terminal the program takes the terminal as its\n"
    "console (colours, title, line-mode input) and waits for Enter at the end.\n"
    "\n"
    "  --help     print this text and exit\n"
    "  --version  print the version and exit\n"
    "Other arguments are ignored.\n"
    "\n"
    "Exit status: 0 when everything was read; 1 when the data file could not\n"
    "be read, an error escaped, memory ran out or standard output could not\n"
    "be written; 2 when the console could not be set up.\n";

// The version macro must expand to a string literal, as it is joined to its neighbours at compile
// time.
const char* const versionText = "json-demo " ORVANE_VERSION_STRING "\n";

}  // namespace

// Matches are exact and the earliest wins: "x --version --help" gives showVersion.
CommandLineRequest requestOf(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        // strcmp must not be given a null pointer.
        if (argv[i] == nullptr) break;
        if (std::strcmp(argv[i], "--help") == 0) return CommandLineRequest::showHelp;
        if (std::strcmp(argv[i], "--version") == 0) return CommandLineRequest::showVersion;
    }
    return CommandLineRequest::runDemo;
}

const char* answerTo(CommandLineRequest request) {
    // runDemo would get the help text too.
    return request == CommandLineRequest::showVersion ? versionText : helpText;
}

int printAnswer(CommandLineRequest request, const char* programPath, std::FILE* out, std::FILE* errors) {
    errno = 0;
    // fputs may only fill the stream's buffer; the flush brings a write error out here.
    const bool written = std::fputs(answerTo(request), out) >= 0 && std::fflush(out) == 0;
    if (written) return 0;
    // Saved before the calls below can change errno; EIO stands in when none was set.
    const int reason = errno != 0 ? errno : EIO;
    setProgramName(programPath);
    std::fprintf(errors, "%scannot write standard output: %s\n", programMessagePrefix().c_str(),
                 std::strerror(reason));
    return 1;
}

}  // namespace orvane
