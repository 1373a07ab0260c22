// json-demo's entry on a POSIX system: --help and --version are answered
// before the console is opened; otherwise the run is the process entry's,
// the same as the Windows program's.
#include "app/command_line.h"
#include "platform/process_entry.h"

int main(int argc, char** argv) {
    const char* const programPath = argc > 0 ? argv[0] : nullptr;
    const orvane::CommandLineRequest request = orvane::requestOf(argc, argv);
    if (request == orvane::CommandLineRequest::runDemo) return orvane::runProcess(programPath);
    return orvane::printAnswer(request, programPath, stdout, stderr);
}
