// A user's program built with AddressSanitizer and LeakSanitizer against the
// installed library built without them (CI builds and runs it): its
// containers' blocks come from the library's pools through the checked
// calls, on several threads, among the scanner's own blocks, and the pools
// lose none of them. A map still in use at exit holds keys on the C
// library's heap that only pooled nodes point to: LeakSanitizer must not take
// them for a leak. Exit status 0 when the pools' counters come back.
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "orvane/collections/map.h"
#include "orvane/collections/stack.h"
#include "orvane/collections/vector.h"
#include "orvane/scanner/token_scanner.h"
#include "orvane/support/internal/block_pool.h"

namespace {

orvane::Map<std::string, int>* stillInUse = nullptr;

std::string longKey(int i) { return "a key too long to be kept inside the string " + std::to_string(i); }

void buildAndFree(int seed) {
    for (int round = 0; round < 200; ++round) {
        orvane::Map<std::string, int> map;
        orvane::Vector<std::string> words;
        orvane::Stack<std::string> stack;
        orvane::TokenScanner scanner("one two three " + std::to_string(seed + round));
        for (std::string token = scanner.readToken(); !token.empty(); token = scanner.readToken()) {
            words.add(token);
            stack.push(token);
            scanner.pushBackToken(token);
            scanner.readToken();
        }
        for (int i = 0; i < 100; ++i) map.put(longKey(i), i);
    }
}

}  // namespace

int main() {
    orvane::releaseThreadReserve();
    const std::size_t before = orvane::poolCounters().blocksOut;
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) threads.emplace_back(buildAndFree, i * 1000);
    buildAndFree(-1);
    for (std::thread& thread : threads) thread.join();
    orvane::releaseThreadReserve();
    const std::size_t after = orvane::poolCounters().blocksOut;
    if (after != before) {
        std::fprintf(stderr, "blocks out before: %zu, after: %zu\n", before, after);
        return 1;
    }

    stillInUse = new orvane::Map<std::string, int>();
    for (int i = 0; i < 1000; ++i) stillInUse->put(longKey(i), i);
    return stillInUse->get(longKey(7)) == 7 ? 0 : 1;
}
