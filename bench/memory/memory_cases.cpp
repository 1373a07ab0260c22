// Memory of a program that uses the library's containers with threads, for
// the README's table: each case does what its name says, then the program
// reports its resident set and address space (from /proc/self/status), once
// as it stands and once after malloc_trim gave the C library's free memory
// back to the system. Linux only.
//
//     memory_cases threads [COUNT] | handoff | large | perthread | aligned | big
//                  | lived | lived-strings | forks [COUNT]
//
// forks reports its children instead: how many hung (killed after a minute)
// or failed, and exits 1 if any did.
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "orvane/collections/foreach.h"
#include "orvane/collections/map.h"
#include "orvane/collections/stack.h"
#include "orvane/collections/vector.h"

#include "memory_report.h"

namespace {

using orvane::Map;
using orvane::Stack;
using orvane::Vector;

// A map of 500 string keys to vectors, and a stack, made and freed.
void shortLivedWork() {
    auto* map = new Map<std::string, Vector<int>*>();
    Stack<std::string> stack;
    for (int i = 0; i < 500; ++i) {
        auto* values = new Vector<int>();
        values->add(i);
        map->put("key number " + std::to_string(i), values);
        stack.push(std::to_string(i));
    }
    for (const std::string& key : orvane::_fe::CRange<Map<std::string, Vector<int>*>>(*map))
        delete map->get(key);
    delete map;
}

// COUNT threads in all, 8 at a time (fewer in the last round).
void threads(int count) {
    for (int started = 0; started < count; started += 8) {
        std::vector<std::thread> running;
        for (int i = started; i < count && i < started + 8; ++i) running.emplace_back(shortLivedWork);
        for (std::thread& thread : running) thread.join();
    }
}

void handoff() {
    struct Parcel {
        Map<std::string, int>* map;
        Vector<std::string>* vector;
    };
    constexpr int kHandOffs = 200000;
    std::mutex lock;
    std::condition_variable changed;
    std::deque<Parcel> queue;
    std::thread producer([&] {
        for (int n = 0; n < kHandOffs; ++n) {
            Parcel parcel{new Map<std::string, int>(), new Vector<std::string>()};
            for (int i = 0; i < 100; ++i) parcel.map->put("entry " + std::to_string(i), i);
            parcel.vector->add("item");
            std::unique_lock<std::mutex> guard(lock);
            changed.wait(guard, [&] { return queue.size() < 16; });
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
            delete parcel.map;
            delete parcel.vector;
        }
    });
    producer.join();
    consumer.join();
}

void large() {
    std::thread([] {
        auto* map = new Map<std::string, int>();
        for (int i = 0; i < 3000000; ++i) map->put("a key of some length " + std::to_string(i), i);
        report("at the peak");
        delete map;
    }).join();
    // Small work after it.
    Map<std::string, int> small;
    for (int i = 0; i < 100; ++i) small.put(std::to_string(i), i);
}

void perThread() {
    for (int round = 0; round < 20000 / 8; ++round) {
        std::vector<std::thread> running;
        for (int i = 0; i < 8; ++i) {
            running.emplace_back([] {
                Map<int, int> map;
                for (int k = 0; k < 100; ++k) map.put(k, k);
            });
        }
        for (std::thread& thread : running) thread.join();
    }
}

struct alignas(32) Aligned {
    double values[3];
};

void aligned() {
    auto* vector = new Vector<Aligned>();
    auto* map = new Map<int, Aligned>();
    bool ok = true;
    for (int i = 0; i < 1000; ++i) {
        vector->add(Aligned{{1.0 * i, 0, 0}});
        map->put(i, Aligned{{2.0 * i, 0, 0}});
    }
    for (int i = 0; i < 1000; ++i) {
        ok = ok && reinterpret_cast<std::uintptr_t>(&(*vector)[i]) % 32 == 0 &&
             (*vector)[i].values[0] == 1.0 * i && map->get(i).values[0] == 2.0 * i;
    }
    delete vector;
    delete map;
    std::printf("aligned items: %s\n", ok ? "aligned and intact" : "WRONG");
}

struct Big {
    unsigned char bytes[64 * 1024];
};

void big() {
    auto* vector = new Vector<Big>();
    vector->add(Big{});
    report("with the vector");
    delete vector;
}

// A large map made and freed at once on this thread, which lives on and
// goes on serving requests (a map of 20,000 keys made and freed every 100 ms
// for 2 s), as a server's worker does; no call gives the memory back.
template <typename Key>
void lived(Key (*keyOf)(int)) {
    auto* map = new Map<Key, int>();
    for (int i = 0; i < 3000000; ++i) map->put(keyOf(i), i);
    report("at the peak");
    delete map;
    report("freed");
    for (int request = 0; request < 20; ++request) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        Map<Key, int> small;
        for (int i = 0; i < 20000; ++i) small.put(keyOf(i), i);
    }
}

int intKey(int i) { return i; }
std::string stringKey(int i) { return "a key of some length " + std::to_string(i); }

// Seven threads make maps and free them across threads while this one forks
// COUNT times; each child makes a map of 100,000 keys and exits.
int forks(int count) {
    std::atomic<bool> stop{false};
    std::mutex lock;
    std::deque<Map<int, int>*> handed;
    std::vector<std::thread> threads;
    for (int t = 0; t < 7; ++t) {
        threads.emplace_back([&] {
            while (!stop.load()) {
                auto* map = new Map<int, int>();
                for (int i = 0; i < 1000; ++i) map->put(i, i);
                Map<int, int>* other = nullptr;
                {
                    std::lock_guard<std::mutex> guard(lock);
                    handed.push_back(map);
                    if (handed.size() > 8) {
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
    for (int n = 0; n < count; ++n) {
        const pid_t child = fork();
        if (child < 0) return 2;
        if (child == 0) {
            alarm(60);
            Map<int, int> map;
            for (int i = 0; i < 100000; ++i) map.put(i, i);
            _exit(map.get(99999) == 99999 ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) {
            ++hung;
        } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            ++failed;
        }
    }
    stop.store(true);
    for (std::thread& thread : threads) thread.join();
    for (Map<int, int>* map : handed) delete map;
    std::printf("forks: %d, children hung: %d, failed: %d\n", count, hung, failed);
    return hung == 0 && failed == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string which = argc > 1 ? argv[1] : "";
    if (which == "threads") {
        threads(argc > 2 ? std::stoi(argv[2]) : 10000);
    } else if (which == "handoff") {
        handoff();
    } else if (which == "large") {
        large();
    } else if (which == "perthread") {
        perThread();
    } else if (which == "aligned") {
        aligned();
    } else if (which == "big") {
        big();
    } else if (which == "lived") {
        lived<int>(intKey);
    } else if (which == "lived-strings") {
        lived<std::string>(stringKey);
    } else if (which == "forks") {
        return forks(argc > 2 ? std::stoi(argv[2]) : 1000);
    } else {
        std::fprintf(stderr,
                     "usage: memory_cases threads [COUNT]|handoff|large|perthread|aligned|big|lived|"
                     "lived-strings|forks [COUNT]\n");
        return 2;
    }
    report("at the end");
    malloc_trim(0);
    report("after trim");
    return 0;
}
