// Helpers for the app layer's tests: capturing what the printer writes, and
// reading a whole text the way the demo's driver reads its data file.
#ifndef ORVANE_TESTS_APP_JSON_TEST_SUPPORT_H
#define ORVANE_TESTS_APP_JSON_TEST_SUPPORT_H

#include <istream>
#include <string>
#include <vector>

#include "testkit/cout_capture.h"

namespace orvane {

// Every value of `text` in turn, as the driver handles it: the printed form
// of each element read, or the message of each error raised.
std::vector<std::string> readAllValues(const std::string& text);

// What the driver's one-thread loop prints for `input`: every value or
// message, then the empty line and the closing line.
std::string printedByTheDriver(std::istream& input);

}  // namespace orvane

#endif
