// A user's faults with the library's containers, in a program built with
// AddressSanitizer against the installed library (built without it): each
// case makes one, and check_asan_faults.sh runs them all and asks that each
// be reported with the place its block was made, and that the clean cases
// (containers still reachable at exit among them) exit 0 with no report.
//
//     asan_faults CASE
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

#include "orvane/collections/map.h"
#include "orvane/collections/vector.h"

namespace {

using orvane::Map;
using orvane::Vector;

// Read through a volatile pointer, so that the compiler keeps every read.
int readThrough(const int* place) { return *static_cast<const volatile int*>(place); }

int useAfterFree(bool madeInBetween) {
    auto* vector = new Vector<int>();
    vector->add(1);
    const int* first = &(*vector)[0];
    delete vector;
    if (madeInBetween) {
        auto* another = new Vector<int>();
        another->add(2);
        static_cast<void>(another);
    }
    return readThrough(first);
}

int keptAcrossGrowth() {
    Vector<int> vector;
    for (int i = 0; i < 100; ++i) vector.add(i);
    const int* first = &vector[0];
    vector.add(100);  // the 100 slots are full: new ones are made, the old freed
    Vector<int> another;
    another.add(7);
    return readThrough(first);
}

int writePastTheSlots() {
    Vector<int> vector;
    vector.add(1);
    int* slots = &vector[0];
    static_cast<volatile int*>(slots)[100 + 6] = 1;  // 24 bytes past the 100 slots
    return vector[0];
}

int doubleFree() {
    auto* vector = new Vector<int>();
    delete vector;
    auto* another = new Vector<int>();
    another->add(3);
    delete vector;
    return (*another)[0];
}

int leakedMap() {
    auto* map = new Map<int, int>();
    map->put(1, 1);
    map = nullptr;
    return 0;
}

// Reachable at exit: none of these is a leak.
Map<int, int>* globalMap = nullptr;
std::unique_ptr<Map<int, int>> ownedMap;

Map<int, int>& singleton() {
    static auto* map = new Map<int, int>();
    return *map;
}

int reachableAtExit() {
    globalMap = new Map<int, int>();
    ownedMap = std::make_unique<Map<int, int>>();
    for (int i = 0; i < 1000; ++i) {
        globalMap->put(i, i);
        ownedMap->put(i, i);
        singleton().put(i, i);
    }
    for (int t = 0; t < 4; ++t) {
        std::thread([] {
            auto* mine = new Map<int, int>();
            for (int i = 0;; ++i) {
                mine->put(i % 1000, i);
                std::this_thread::yield();
            }
        }).detach();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return 0;
}

int clean() {
    for (int round = 0; round < 100; ++round) {
        Map<int, int> map;
        Vector<int> vector;
        for (int i = 0; i < 500; ++i) {
            map.put(i, i);
            vector.add(i);
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const char* which = argc > 1 ? argv[1] : "";
    if (std::strcmp(which, "use-after-free") == 0) return useAfterFree(false);
    if (std::strcmp(which, "use-after-free-made-between") == 0) return useAfterFree(true);
    if (std::strcmp(which, "kept-across-growth") == 0) return keptAcrossGrowth();
    if (std::strcmp(which, "write-past") == 0) return writePastTheSlots();
    if (std::strcmp(which, "double-free") == 0) return doubleFree();
    if (std::strcmp(which, "leaked-map") == 0) return leakedMap();
    if (std::strcmp(which, "reachable") == 0) return reachableAtExit();
    if (std::strcmp(which, "clean") == 0) return clean();
    std::fprintf(stderr,
                 "usage: asan_faults use-after-free|use-after-free-made-between|kept-across-growth|"
                 "write-past|double-free|leaked-map|reachable|clean\n");
    return 2;
}
