// Helpers for the app layer's tests: capturing what the printer writes, and
// reading a whole text the way the demo's driver reads its data file.
#ifndef ORVANE_TESTS_APP_JSON_TEST_SUPPORT_H
#define ORVANE_TESTS_APP_JSON_TEST_SUPPORT_H

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "scanner/token_scanner.h"

namespace orvane {

// Redirects std::cout into a string for as long as it lives.
class CoutCapture {
public:
    CoutCapture() : saved(std::cout.rdbuf(captured.rdbuf())) {}
    ~CoutCapture() { std::cout.rdbuf(saved); }
    CoutCapture(const CoutCapture&) = delete;
    CoutCapture& operator=(const CoutCapture&) = delete;

    std::string text() const { return captured.str(); }

private:
    std::ostringstream captured;
    std::streambuf* saved;
};

// A scanner on `text`, configured as the demo configures its own.
void configureLikeTheDemo(TokenScanner& scanner);

// Every value of `text` in turn, as the driver handles it: the printed form
// of each element read, or the message of each error raised.
std::vector<std::string> readAllValues(const std::string& text);

}  // namespace orvane

#endif
