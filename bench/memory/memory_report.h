// The line memory_cases and plugin_host print at each step: the process's
// resident set and its address space, as the kernel counts them.
#ifndef ORVANE_BENCH_MEMORY_REPORT_H
#define ORVANE_BENCH_MEMORY_REPORT_H

#include <cstdio>
#include <fstream>
#include <string>

inline void report(const char* when) {
    std::ifstream status("/proc/self/status");
    std::string line;
    std::string rss;
    std::string size;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) rss = line.substr(6);
        if (line.rfind("VmSize:", 0) == 0) size = line.substr(7);
    }
    std::printf("%-14s resident %s, address space %s\n", when, rss.c_str(), size.c_str());
}

#endif
