#include <gtest/gtest.h>

#include <string>

#include "scanner/token_scanner.h"
#include "tests/testing/expect_error.h"

namespace orvane {
namespace {

TEST(TokenRecognitionTest, DemoOptions) {
    TokenScanner scanner;
    scanner.enableWhitespaceSkipping();
    scanner.enableNumberScanning();
    scanner.enableStringScanning();
    scanner.attachInput(std::string("[1, \"a\\\"b\"] 1e+x"));
    for (const char* expected : {"[", "1", ",", "\"a\\\"b\"", "]", "1e+", "x", "", ""}) {
        EXPECT_EQ(scanner.readToken(), expected);
    }
}

}  // namespace
}  // namespace orvane
