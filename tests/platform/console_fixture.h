// A fixture whose Windows console sequence runs on a fresh fake of the
// Win32 calls.
#ifndef ORVANE_TESTS_PLATFORM_CONSOLE_FIXTURE_H
#define ORVANE_TESTS_PLATFORM_CONSOLE_FIXTURE_H

#include <gtest/gtest.h>

#include "platform/win32/win32_calls.h"
#include "platform/win32/win32_console.h"
#include "tests/platform/fake_win32_calls.h"

namespace orvane {

class ConsoleFixture : public ::testing::Test {
protected:
    void SetUp() override { useFreshCalls(calls); }

    void TearDown() override {
        // Nothing may reach the fake once it is gone.
        useFreshCalls(systemWin32Calls());
    }

    // For a case of a table: the console as the process starts, on `fresh`.
    static void useFreshCalls(Win32Calls& fresh) {
        resetWin32ConsoleForTesting();
        useWin32Calls(fresh);
    }

    FakeWin32Calls::Outcome outcome() const { return calls.outcome(); }

    FakeWin32Calls calls;
};

}  // namespace orvane

#endif
