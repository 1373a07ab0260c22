// The free lists across threads, seen through the pools' own counters:
// threads that end give their reserves back, blocks freed on one thread are
// used again by another, and memory a large container held goes back once
// it is freed.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "orvane/collections/foreach.h"
#include "orvane/collections/map.h"
#include "orvane/collections/stack.h"
#include "orvane/collections/vector.h"
#include "orvane/support/internal/block_pool.h"

#if !defined(_WIN32)
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>

#include "forked_child.h"
#endif

namespace orvane {
namespace {

// More than the pools keep free once a container is gone (a few MiB), and
// less than any of the cases below makes.
constexpr std::size_t kBoundAbove = std::size_t{8} * 1024 * 1024;

// The counters with this thread's reserves given back first, so that what
// this thread last freed does not count.
PoolCounters settledCounters() {
    releaseThreadReserve();
    return poolCounters();
}

// What one short-lived thread does: a map of string keys, vectors, a stack,
// a walk over the map.
void buildAndFree(int keys) {
    auto* map = new Map<std::string, Vector<int>*>();
    Stack<std::string> stack;
    for (int i = 0; i < keys; ++i) {
        auto* values = new Vector<int>();
        values->add(i);
        map->put("key number " + std::to_string(i), values);
        stack.push(std::to_string(i));
    }
    for (const std::string& key : _fe::CRange<Map<std::string, Vector<int>*>>(*map)) delete map->get(key);
    delete map;
}

TEST(PoolThreadsTest, ThreadsThatEndGiveTheirReservesBack) {
    const PoolCounters before = settledCounters();
    for (int round = 0; round < 40; ++round) {
        std::vector<std::thread> threads;
        for (int i = 0; i < 8; ++i) threads.emplace_back(buildAndFree, 500);
        for (std::thread& thread : threads) thread.join();
    }
    const PoolCounters after = settledCounters();
    EXPECT_EQ(after.blocksOut, before.blocksOut);
    EXPECT_LE(after.bytesHeld, before.bytesHeld + kBoundAbove);
}

// A producer makes containers, a consumer frees them: the consumer's reserve
// fills and passes its blocks on, and the producer takes them up.
TEST(PoolThreadsTest, ContainersHandedToAnotherThread) {
    struct Parcel {
        Map<std::string, int>* map;
        Vector<std::string>* vector;
    };
    std::mutex lock;
    std::condition_variable changed;
    std::deque<Parcel> queue;
    constexpr int kHandOffs = 4000;

    const PoolCounters before = settledCounters();
    std::thread producer([&] {
        for (int n = 0; n < kHandOffs; ++n) {
            Parcel parcel{new Map<std::string, int>(), new Vector<std::string>()};
            for (int i = 0; i < 100; ++i) parcel.map->put("entry " + std::to_string(i), i);
            parcel.vector->add("item");
            std::unique_lock<std::mutex> guard(lock);
            changed.wait(guard, [&] { return queue.size() < 8; });
            queue.push_back(parcel);
            changed.notify_all();
        }
    });
    std::thread consumer([&] {
        for (int n = 0; n < kHandOffs; ++n) {
            std::unique_lock<std::mutex> guard(lock);
            changed.wait(guard, [&] { return !queue.empty(); });
            Parcel parcel = queue.front();
            queue.pop_front();
            changed.notify_all();
            guard.unlock();
            EXPECT_EQ(parcel.map->get("entry 99"), 99);
            delete parcel.map;
            delete parcel.vector;
        }
    });
    producer.join();
    consumer.join();
    const PoolCounters after = settledCounters();
    EXPECT_EQ(after.blocksOut, before.blocksOut);
    EXPECT_LE(after.bytesHeld, before.bytesHeld + kBoundAbove);
}

TEST(PoolThreadsTest, BlocksFreedOnAnotherThreadAreUsedAgain) {
    if (pooling::poolMode() == pooling::PoolMode::kPlain) GTEST_SKIP() << "every block a plain allocation";
    const PoolCounters before = settledCounters();
    auto* map = new Map<int, int>();
    std::thread([&] {
        for (int i = 0; i < 20000; ++i) map->put(i, i);
    }).join();
    const PoolCounters built = settledCounters();
    EXPECT_GT(built.blocksOut, before.blocksOut + 19999);
    std::thread([&] { delete map; }).join();
    const PoolCounters freed = settledCounters();
    EXPECT_EQ(freed.blocksOut, before.blocksOut);
    std::thread([&] {
        Map<int, int> again;
        for (int i = 0; i < 20000; ++i) again.put(i, i);
        // The freed nodes are taken up again: no region is added.
        EXPECT_LE(poolCounters().regionsHeld, std::max(freed.regionsHeld, std::size_t{1}));
    }).join();
}

// Made and freed on a thread that then ends, or on this thread, which then
// gives its reserves back: either way the memory goes back.
TEST(PoolThreadsTest, ALargeContainerFreedGivesItsMemoryBack) {
    if (pooling::poolMode() == pooling::PoolMode::kPlain) GTEST_SKIP() << "every block a plain allocation";
    for (const bool onAThread : {true, false}) {
        const PoolCounters before = settledCounters();
        auto work = [&] {
            auto* map = new Map<std::string, int>();
            for (int i = 0; i < 300000; ++i) map->put("a key of some length " + std::to_string(i), i);
            const PoolCounters full = poolCounters();
            EXPECT_GT(full.bytesHeld, std::size_t{16} * 1024 * 1024);
            EXPECT_GE(full.blocksOut, before.blocksOut + 300000);
            delete map;
        };
        if (onAThread) {
            std::thread(work).join();
        } else {
            work();
        }
        const PoolCounters after = settledCounters();
        EXPECT_EQ(after.blocksOut, before.blocksOut) << onAThread;
        EXPECT_LE(after.bytesHeld, before.bytesHeld + kBoundAbove) << onAThread;
        EXPECT_LE(after.blocksInReserve * 64, kBoundAbove) << onAThread;
    }
}

// A container made a while ago and freed on a thread that lives on, with no
// call to give the memory back: it goes back as it is freed, but for what
// the thread's reserves hold.
TEST(PoolThreadsTest, ALargeContainerFreedLongAfterItWasMadeGivesItsMemoryBack) {
    if (pooling::poolMode() == pooling::PoolMode::kPlain) GTEST_SKIP() << "every block a plain allocation";
    const PoolCounters before = settledCounters();
    auto* map = new Map<int, int>();
    for (int i = 0; i < 1000000; ++i) map->put(i, i);
    const std::size_t full = poolCounters().bytesHeld - before.bytesHeld;
    EXPECT_GT(full, 3 * kBoundAbove);
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    delete map;
    // A few chunks stay, held by the blocks last freed, which wait in this
    // thread's reserve.
    EXPECT_LE(poolCounters().bytesHeld, before.bytesHeld + full / 3);
}

// What a thread's thread_local objects free and make after the pools' own
// farewell to the thread has run goes through the depot, on several threads
// at once, and none of it goes missing.
struct HeldUntilTheThreadEnds {
    Map<std::string, int>* map = nullptr;
    ~HeldUntilTheThreadEnds() {
        delete map;
        Map<int, int> another;
        for (int i = 0; i < 2000; ++i) another.put(i, i);
    }
};
thread_local HeldUntilTheThreadEnds heldUntilTheThreadEnds;

TEST(PoolThreadsTest, BlocksFreedAfterAThreadsFarewell) {
    const PoolCounters before = settledCounters();
    for (int round = 0; round < 4; ++round) {
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t) {
            threads.emplace_back([t] {
                // Made before the thread first reaches the pools, so destroyed
                // after their farewell.
                HeldUntilTheThreadEnds& held = heldUntilTheThreadEnds;
                held.map = new Map<std::string, int>();
                for (int i = 0; i < 3000; ++i) held.map->put("key " + std::to_string(t * 10000 + i), i);
            });
        }
        for (std::thread& thread : threads) thread.join();
    }
    EXPECT_EQ(settledCounters().blocksOut, before.blocksOut);
}

}  // namespace

#if !defined(_WIN32)
namespace {

// A child forked while other threads make and free containers, and hand
// them to each other, uses the containers at once: the pools' locks were
// all taken for the fork, so none is held by a thread the child lacks.
TEST(PoolForkTest, ChildrenOfAThreadedProgramUseTheContainersAtOnce) {
    // With plain allocation the allocator forked is another's (under
    // AddressSanitizer, its own, which does not always survive a fork).
    if (pooling::poolMode() == pooling::PoolMode::kPlain) GTEST_SKIP() << "every block a plain allocation";
    std::atomic<bool> stop{false};
    std::mutex lock;
    std::deque<Map<int, int>*> handed;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            while (!stop.load()) {
                auto* map = new Map<int, int>();
                for (int i = 0; i < 2000; ++i) map->put(i, i);
                Map<int, int>* other = nullptr;
                {
                    std::lock_guard<std::mutex> guard(lock);
                    handed.push_back(map);
                    if (handed.size() > 4) {
                        other = handed.front();
                        handed.pop_front();
                    }
                }
                delete other;
            }
        });
    }
    int hung = 0;
    int failed = 0;
    for (int n = 0; n < 60; ++n) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) makeAMapAndExit(20);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) ++hung;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
    }
    stop.store(true);
    for (std::thread& thread : threads) thread.join();
    for (Map<int, int>* map : handed) delete map;
    EXPECT_EQ(hung, 0);
    EXPECT_EQ(failed, 0);
}

// A fork may come while another thread makes its first container, when
// nothing of the pools has been used yet: the child must find them whole
// and free, with no lock or guard of theirs held by a thread it lacks. Each
// run is a fresh program (fork_at_first_use.cpp).
TEST(PoolForkTest, ForksAsOtherThreadsFirstUseThePools) {
    if (pooling::poolMode() == pooling::PoolMode::kPlain) GTEST_SKIP() << "every block a plain allocation";
    int hung = 0;
    int failed = 0;
    for (int run = 0; run < 40; ++run) {
        const pid_t program = fork();
        ASSERT_GE(program, 0);
        if (program == 0) {
            execl(ORVANE_FORK_AT_FIRST_USE, ORVANE_FORK_AT_FIRST_USE, static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        ASSERT_EQ(waitpid(program, &status, 0), program);
        ASSERT_TRUE(WIFEXITED(status)) << "the program ended by signal " << WTERMSIG(status);
        ASSERT_NE(WEXITSTATUS(status), 127) << "could not run " << ORVANE_FORK_AT_FIRST_USE;
        if (WEXITSTATUS(status) == 2) ++hung;
        if (WEXITSTATUS(status) != 0 && ++failed == 3) break;  // a hung child takes 10 s
    }
    EXPECT_EQ(hung, 0);
    EXPECT_EQ(failed, 0);
}

}  // namespace
#endif
}  // namespace orvane
