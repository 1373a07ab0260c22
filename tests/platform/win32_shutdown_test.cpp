// The Windows console's exit prompt and closing, on the fake of the Win32
// calls.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/console.h"
#include "tests/platform/console_fixture.h"

namespace orvane {
namespace {

using Handles = std::vector<ConsoleHandle>;
// The console's output and input handles, each closed once.
const Handles outputAndInput = {FakeWin32Calls::outputHandle, FakeWin32Calls::inputHandle};

using ConsoleShutdownTest = ConsoleFixture;

TEST_F(ConsoleShutdownTest, TheExitPromptIsTheTitleThenOneCharacterRead) {
    // Enter, and the end of input: either ends the wait.
    for (const int input : {int{'\n'}, -1}) {
        FakeWin32Calls fresh;
        useFreshCalls(fresh);
        fresh.setInputCharacter(input);
        pauseBeforeExit();
        const FakeWin32Calls::Outcome after = fresh.outcome();
        EXPECT_EQ(after.title, "Press [Enter] to exit");
        EXPECT_EQ(after.inputFlushes, 1);
        EXPECT_EQ(after.charactersRead, 1);
        // The prompt writes no line feed of its own; that belongs to the closing, which
        // pauseBeforeExit does not do.
        EXPECT_EQ(after.lineFeeds, 0);
    }
    useFreshCalls(calls);
}

TEST_F(ConsoleShutdownTest, StreamsCloseOnceOnly) {
    closeConsoleStreams();
    closeConsoleStreams();
    EXPECT_EQ(outcome().lineFeeds, 1);
    EXPECT_EQ(outcome().closedHandles, outputAndInput);
}

TEST_F(ConsoleShutdownTest, ManyThreadsAtOnceCloseExactlyOnce) {
    const int threadCount = 16;
    // A start gate: each thread counts itself down and spins until the count is 0, so the
    // sixteenth releases them all. The count must equal the number of threads started, or they
    // would spin for ever.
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
    // All closings are over before the outcome is read, so a late second line feed cannot be
    // missed.
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(outcome().lineFeeds, 1);
    EXPECT_EQ(outcome().closedHandles, outputAndInput);
}

TEST_F(ConsoleShutdownTest, ControlEventsThatCloseAndThoseThatDoNot) {
    struct Case {
        std::uint32_t event;
        bool closes;
    };
    // Ctrl+C, Ctrl+Break, the window closed, log-off and shut-down close.
    for (const Case& c :
         {Case{0, true}, Case{1, true}, Case{2, true}, Case{3, false}, Case{4, false}, Case{5, true},
          Case{6, true}, Case{7, false}, Case{100, false}, Case{0xFFFFFFFFu, false}}) {
        // Five of the cases expect a closing of their own, although closing works once only, so
        // each starts from fresh calls.
        FakeWin32Calls fresh;
        useFreshCalls(fresh);
        // False even for the events that close: to Windows it means the event was not handled, so
        // the next handler, by default the one that ends the process, still gets it.
        EXPECT_FALSE(consoleControlHandler(c.event)) << c.event;
        EXPECT_EQ(fresh.outcome().lineFeeds, c.closes ? 1 : 0) << c.event;
        EXPECT_EQ(fresh.outcome().closedHandles, c.closes ? outputAndInput : Handles{}) << c.event;
    }
    useFreshCalls(calls);
}

TEST_F(ConsoleShutdownTest, AControlEventAfterTheClosingDoesNothingMore) {
    closeConsoleStreams();
    EXPECT_FALSE(consoleControlHandler(0));
    // Still 1 and not 2: the handler shares the once-only closing with closeConsoleStreams, so a
    // Ctrl+C during a normal exit repeats nothing.
    EXPECT_EQ(outcome().lineFeeds, 1);
    EXPECT_EQ(outcome().closedHandles, outputAndInput);
}

}  // namespace
}  // namespace orvane
