// A fresh program whose threads make their first containers while its main
// thread forks at once: the child makes a map of its own. Exits 0 when the
// child finished, 1 when it failed, 2 when it hung. Run many times by
// PoolForkTest, each run a fresh process, so that the forks meet the pools'
// first use.
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <thread>
#include <vector>

#include "forked_child.h"
#include "orvane/collections/map.h"

int main() {
    using orvane::Map;
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&stop] {
            while (!stop.load()) {
                Map<int, int> map;
                for (int i = 0; i < 2000; ++i) map.put(i, i);
            }
        });
    }
    const pid_t child = fork();
    if (child == 0) orvane::makeAMapAndExit(10);
    int status = 0;
    const bool waited = child > 0 && waitpid(child, &status, 0) == child;
    stop.store(true);
    for (std::thread& thread : threads) thread.join();
    if (waited && WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) return 2;
    return waited && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}
