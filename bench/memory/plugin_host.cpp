// A program that loads a plug-in using the library (plugin.cpp) with
// dlopen on a thread that then ends, calls it on 5,000 threads one after
// another, then on a thread that is still running when the plug-in is
// closed; it reports its resident set and address space as memory_cases
// does. Linux only.
//
//     plugin_host PATH/TO/plugin.so [THREADS]
#include <dlfcn.h>

#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "memory_report.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: plugin_host PLUGIN [THREADS]\n");
        return 2;
    }
    const int count = argc > 2 ? std::stoi(argv[2]) : 5000;
    void* plugin = nullptr;
    using Work = int (*)(int);
    Work work = nullptr;
    std::thread([&] {
        plugin = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
        if (plugin == nullptr) return;
        work = reinterpret_cast<Work>(dlsym(plugin, "pluginWork"));
        if (work != nullptr) work(0);
    }).join();
    if (work == nullptr) {
        std::fprintf(stderr, "plugin_host: %s\n", dlerror());
        return 1;
    }
    int sum = 0;
    for (int i = 0; i < count; ++i) std::thread([&, i] { sum += work(i); }).join();
    report("after the threads");

    // A thread that has used the plug-in is still running when it is closed.
    std::mutex lock;
    std::condition_variable changed;
    bool used = false;
    bool closed = false;
    std::thread last([&] {
        sum += work(1);
        std::unique_lock<std::mutex> guard(lock);
        used = true;
        changed.notify_all();
        changed.wait(guard, [&] { return closed; });
    });
    {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait(guard, [&] { return used; });
        dlclose(plugin);
        closed = true;
        changed.notify_all();
    }
    last.join();
    report("at the end");
    return sum > 0 ? 0 : 1;
}
