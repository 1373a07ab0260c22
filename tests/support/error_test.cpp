/*
 * Checks both ways error() can report: as an exception that carries the message unchanged, also
 * through copies, and, with throwErrors off, as a line on standard error and exit status 1. The
 * throwing tests need throwErrors to be on already, as none of them sets it.
 */
#include "orvane/support/error.h"

#include <gtest/gtest.h>

#include <cstring>
#include <exception>
#include <string>

#include "tests/testing/expect_error.h"

namespace orvane {
namespace {

TEST(ErrorTest, ThrowsTheMessageUnchanged) {
    for (const std::string message : {"x", "", "get: index out of range", "two  blanks\tand a tab"}) {
        EXPECT_ERROR_MESSAGE(error(message), message);
    }
}

TEST(ErrorTest, CanBeCaughtAsTheStandardBaseWhoseTextIsNotTheMessage) {
    try {
        error("the message");
    } catch (const std::exception& caught) {
        EXPECT_STRNE(caught.what(), "the message");
        // what() gives only the base class's text, so a handler must catch ErrorException to reach
        // the message.
        EXPECT_STREQ(caught.what(), std::exception().what());
        return;
    }
    FAIL() << "error() returned";
}

TEST(ErrorTest, CopiesCarryTheMessage) {
    const ErrorException original("kept");
    const ErrorException copy(original);  // NOLINT(performance-unnecessary-copy-initialization)
    EXPECT_EQ(copy.getMessage(), "kept");
}

// Before the runner switches the channel over, error() reports on standard
// error and ends the process with status 1.
void raiseWithoutThrowing(const char* message) {
    // EXPECT_EXIT runs this in a child process, so the cleared flag does not reach the throwing
    // tests.
    throwErrors = false;
    error(message);
}

TEST(ErrorDeathTest, EndsTheProcessWithStatusOneBeforeThrowingIsOn) {
    EXPECT_EXIT(raiseWithoutThrowing("x"), ::testing::ExitedWithCode(1), "^Error: x\n$");
    EXPECT_EXIT(raiseWithoutThrowing(""), ::testing::ExitedWithCode(1), "^Error: \n$");
}

}  // namespace
}  // namespace orvane
