// Running out of memory ends the run as a failure of its own: what was
// printed is written out, one line goes to standard error ("json-demo: out
// of memory"), the console is given back as at every other way out, and the
// exit status is 1. The process entry catches std::bad_alloc for that; this
// is the report, and the last resort for an allocation that fails where
// nothing can unwind.
#ifndef ORVANE_PLATFORM_OUT_OF_MEMORY_H
#define ORVANE_PLATFORM_OUT_OF_MEMORY_H

namespace orvane {

const int outOfMemoryStatus = 1;

// The line on standard error, once per process however often it is called.
// Allocates nothing.
void reportOutOfMemory();

// The end of a run that memory ran out in, where nothing of the program runs
// after it: the report, standard output written out; gives outOfMemoryStatus.
int finishOutOfMemory();

// From now on, a std::bad_alloc that reaches std::terminate (it escaped a
// destructor or another function that may not throw) is reported, standard
// output is written out and the process ends with outOfMemoryStatus instead
// of aborting. Any other exception still goes to the handler that was there.
void endOnUncaughtOutOfMemory();

// Lets the next reportOutOfMemory write its line again.
void resetOutOfMemoryReportForTesting();

}  // namespace orvane

#endif
