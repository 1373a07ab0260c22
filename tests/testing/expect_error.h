// Assertions on the library's error channel.
//
// The messages are part of the library's contract, so tests compare the
// whole text, not a fragment of it.
#ifndef ORVANE_TESTS_TESTING_EXPECT_ERROR_H
#define ORVANE_TESTS_TESTING_EXPECT_ERROR_H

#include <gtest/gtest.h>

#include <string>

#include "orvane/support/error.h"

// Runs `statement`, which must raise ErrorException with exactly `message`.
#define EXPECT_ERROR_MESSAGE(statement, message)                                      \
    do {                                                                              \
        bool orvaneRaised = false;                                                    \
        try {                                                                         \
            statement;                                                                \
        } catch (const ::orvane::ErrorException& orvaneCaught) {                      \
            orvaneRaised = true;                                                      \
            EXPECT_EQ(orvaneCaught.getMessage(), std::string(message)) << #statement; \
        }                                                                             \
        EXPECT_TRUE(orvaneRaised) << #statement << " raised no ErrorException";       \
    } while (false)

#endif
