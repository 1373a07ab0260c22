#include "orvane/version.h"

#include <gtest/gtest.h>

#include <string>

// Users compare the numbers in the preprocessor, so they must be plain
// integers there.
#if !defined(ORVANE_VERSION_MAJOR) || ORVANE_VERSION_MAJOR < 1 || ORVANE_VERSION < 10000
#error "orvane/version.h gives no usable version numbers"
#endif

namespace {

TEST(VersionTest, TheTextSpellsTheNumbers) {
    EXPECT_EQ(ORVANE_VERSION_STRING, std::to_string(ORVANE_VERSION_MAJOR) + "." +
                                         std::to_string(ORVANE_VERSION_MINOR) + "." +
                                         std::to_string(ORVANE_VERSION_PATCH));
}

}  // namespace
