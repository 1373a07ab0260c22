/*
 * Checks how the console is left: the exit prompt, the closing of the streams, and the control
 * handler, which closes them through the same sequence for certain events. The closing happens
 * once, whichever thread or event comes first, and that state outlives a call, so a test that
 * wants a second closing has to reset it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "platform/console.h"
#include "tests/platform/console_fixture.h"

namespace orvane {
namespace {

using Calls = std::vector<std::string>;

// The line feed comes first, as it has to be written while the output handle is still open.
const Calls closing = {"printf(\\n)", "GetStdHandle(-11)", "CloseHandle(output)", "GetStdHandle(-10)",
                       "CloseHandle(input)"};

using ConsoleShutdownTest = ConsoleFixture;

TEST_F(ConsoleShutdownTest, TheExitPromptIsTheTitleThenOneCharacterRead) {
    // End of input, -1, finishes the prompt just as Enter does; nothing is read again.
    for (const int input : {int{'\n'}, -1}) {
        RecordingConsolePlatform fresh;
        useConsolePlatform(fresh);
        fresh.setInputCharacter(input);
        pauseBeforeExit();
        EXPECT_EQ(fresh.calls(),
                  (Calls{"SetConsoleTitleA(Press [Enter] to exit)", "fflush(stdin)", "getc(stdin)"}));
    }
    useConsolePlatform(platform);
}

TEST_F(ConsoleShutdownTest, StreamsCloseOnceOnly) {
    closeConsoleStreams();
    closeConsoleStreams();
    EXPECT_EQ(platform.calls(), closing);
}

TEST_F(ConsoleShutdownTest, ManyThreadsAtOnceCloseExactlyOnce) {
    const int threadCount = 16;
    std::atomic<int> waiting{threadCount};
    std::vector<std::thread> threads;
    for (int i = 0; i < threadCount; ++i) {
        threads.emplace_back([&waiting] {
            // Start together, so that the closings overlap.
            --waiting;
            while (waiting.load() > 0) std::this_thread::yield();
            closeConsoleStreams();
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(platform.callsStartingWith("printf"), Calls{"printf(\\n)"});
    EXPECT_EQ(platform.callsStartingWith("CloseHandle"),
              (Calls{"CloseHandle(output)", "CloseHandle(input)"}));
}

TEST_F(ConsoleShutdownTest, ControlEventsThatCloseAndThoseThatDoNot) {
    struct Case {
        std::uint32_t event;
        bool closes;
    };
    // Events 3 and 4 lie between closing ones, so the choice cannot be a single range check.
    for (const Case& c :
         {Case{0, true}, Case{1, true}, Case{2, true}, Case{3, false}, Case{4, false}, Case{5, true},
          Case{6, true}, Case{7, false}, Case{100, false}, Case{0xFFFFFFFFu, false}}) {
        RecordingConsolePlatform fresh;
        useConsolePlatform(fresh);
        // Without the reset the closing for event 0 would leave nothing to log for events 1, 2, 5
        // and 6.
        resetConsoleStateForTesting();
        // False is returned even after closing, which on Windows passes the event on to the next
        // handler.
        EXPECT_FALSE(consoleControlHandler(c.event)) << c.event;
        EXPECT_EQ(fresh.calls(), c.closes ? closing : Calls{}) << c.event;
    }
    useConsolePlatform(platform);
}

TEST_F(ConsoleShutdownTest, AControlEventAfterTheClosingDoesNothingMore) {
    closeConsoleStreams();
    EXPECT_FALSE(consoleControlHandler(0));
    EXPECT_EQ(platform.calls(), closing);
}

}  // namespace
}  // namespace orvane
