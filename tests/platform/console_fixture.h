// A fixture whose console algorithms run on a fresh recording double.
#ifndef ORVANE_TESTS_PLATFORM_CONSOLE_FIXTURE_H
#define ORVANE_TESTS_PLATFORM_CONSOLE_FIXTURE_H

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "platform/console_platform.h"
#include "platform/console_state.h"
#include "tests/platform/recording_console_platform.h"

namespace orvane {

class ConsoleFixture : public ::testing::Test {
protected:
    void SetUp() override {
        resetConsoleStateForTesting();
        useConsolePlatform(platform);
    }

    void TearDown() override {
        resetConsoleStateForTesting();
        // Nothing may reach the double once it is gone.
        static RecordingConsolePlatform afterTheTest;
        useConsolePlatform(afterTheTest);
    }

    // The calls logged after the last one equal to `marker`.
    std::vector<std::string> callsAfter(const std::string& marker) const {
        const std::vector<std::string> all = platform.calls();
        for (std::size_t i = all.size(); i > 0; --i) {
            if (all[i - 1] == marker)
                return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(i), all.end());
        }
        ADD_FAILURE() << "no call " << marker;
        return {};
    }

    RecordingConsolePlatform platform;
};

}  // namespace orvane

#endif
