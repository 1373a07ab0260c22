// The process entry's work, shared by every platform's entry function
// (WinMain on Windows, main on POSIX systems).
#ifndef ORVANE_PLATFORM_PROCESS_ENTRY_H
#define ORVANE_PLATFORM_PROCESS_ENTRY_H

namespace orvane {

// Runs the whole process: opens the console, then, in a protected region,
// writes the start-up note and runs the program under runMain(); whenever
// that region is left, the exit prompt runs and the console's streams are
// closed. Returns the process's exit status: runMain()'s result (0, or 1
// after an error that escaped the program); 2 when the console could not be
// set up; and at least 1 when standard output could not be written, which
// is then reported in one line on standard error, prefixed with the base
// name of `programPath` (which may be null).
int runProcess(const char* programPath);

}  // namespace orvane

#endif
