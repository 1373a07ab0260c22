// The test programs' main: errors throw, as they do inside the program runner.
#include <gtest/gtest.h>

#include "orvane/support/error.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    orvane::throwErrors = true;
    return RUN_ALL_TESTS();
}
