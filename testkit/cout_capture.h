// CoutCapture: standard output redirected into a string for as long as it
// lives, for tests and fuzz targets that look at what the printer writes.
#ifndef ORVANE_TESTKIT_COUT_CAPTURE_H
#define ORVANE_TESTKIT_COUT_CAPTURE_H

#include <iostream>
#include <sstream>
#include <streambuf>
#include <string>

namespace orvane {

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

}  // namespace orvane

#endif
