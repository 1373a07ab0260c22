// The demo driver: reads every value of the data file, prints each one on a
// line of its own, reports each malformed value by its message on a line of
// its own, and ends with an empty line and a closing line.
#ifndef ORVANE_APP_DEMO_DRIVER_H
#define ORVANE_APP_DEMO_DRIVER_H

#include "orvane/scanner/token_scanner.h"

namespace orvane {

// The application's main function, run by the program runner once error()
// throws. Reads "quorvel-primitive-data.txt" in the current directory.
// Returns 0; a missing file reads as an empty one, and then one line on
// standard error names the directory it was looked for in. When the file
// exists but could not be opened or read to its end, prints what it did read
// as usual, then one line on standard error naming the file and the
// system's reason, and returns 1.
int applicationMain();

// The driver's loop on a scanner that is set up and has its input: each
// value read is printed on a line of its own, or its error message is; then
// the empty line and the closing line.
void printEveryValue(TokenScanner& scanner);

}  // namespace orvane

#endif
