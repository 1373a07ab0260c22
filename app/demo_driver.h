// The demo driver: reads every value of the data file, prints each one on a
// line of its own, reports each malformed value by its message on a line of
// its own, and ends with an empty line and a closing line.
#ifndef ORVANE_APP_DEMO_DRIVER_H
#define ORVANE_APP_DEMO_DRIVER_H

namespace orvane {

// The application's main function, run by the program runner once error()
// throws. Reads "quorvel-primitive-data.txt" in the current directory; a
// missing file reads as an empty one. Returns 0.
int applicationMain();

}  // namespace orvane

#endif
