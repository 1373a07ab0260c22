// Micro-benchmarks of the containers as the JSON element model uses them:
// maps from key text to element pointers, vectors of element pointers.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "orvane/collections/foreach.h"
#include "orvane/collections/map.h"
#include "orvane/collections/vector.h"

namespace {

using orvane::Map;
using orvane::Vector;
using PointerMap = Map<std::string, int*>;

// Quoted keys, as a dictionary holds them, in a fixed shuffled order.
std::vector<std::string> makeKeys(int count) {
    std::vector<std::string> keys;
    keys.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) keys.push_back("\"key_" + std::to_string(i * 7919 % 1000003) + "\"");
    std::mt19937 rng(42);
    std::shuffle(keys.begin(), keys.end(), rng);
    return keys;
}

int dummy = 0;

void fillMap(PointerMap& map, const std::vector<std::string>& keys) {
    for (const std::string& key : keys) map.put(key, &dummy);
}

void mapPut(benchmark::State& state) {
    const std::vector<std::string> keys = makeKeys(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        PointerMap map;
        fillMap(map, keys);
        benchmark::DoNotOptimize(map.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void mapGet(benchmark::State& state) {
    const std::vector<std::string> keys = makeKeys(static_cast<int>(state.range(0)));
    PointerMap map;
    fillMap(map, keys);
    for (auto _ : state) {
        for (const std::string& key : keys) benchmark::DoNotOptimize(map.get(key));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The printer's and disposal's loop: a for-each over the keys (which walks a
// snapshot copy of the map) and a get of each value.
void mapForeach(benchmark::State& state) {
    const std::vector<std::string> keys = makeKeys(static_cast<int>(state.range(0)));
    PointerMap map;
    fillMap(map, keys);
    for (auto _ : state) {
        for (const std::string& key : orvane::_fe::CRange<PointerMap>(map)) {
            benchmark::DoNotOptimize(map.get(key));
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The walk alone, as the printer and disposal make it: the range made on the
// heap (its snapshot copy and two iterators), every key and the value the
// copy holds read, the range freed.
void mapWalk(benchmark::State& state) {
    const std::vector<std::string> keys = makeKeys(static_cast<int>(state.range(0)));
    PointerMap map;
    fillMap(map, keys);
    using Range = orvane::_fe::CRange<PointerMap>;
    for (auto _ : state) {
        std::unique_ptr<Range> range(new Range(map));
        for (Range::Cursor position = range->begin(), end = range->end(); position != end; ++position) {
            benchmark::DoNotOptimize((*position).data());
            benchmark::DoNotOptimize(position.value());
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void vectorAdd(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Vector<int*> vector;
        for (int i = 0; i < count; ++i) vector.add(&dummy);
        benchmark::DoNotOptimize(vector.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(mapPut)->Arg(10)->Arg(1000)->Arg(100000);
BENCHMARK(mapGet)->Arg(10)->Arg(1000)->Arg(100000);
BENCHMARK(mapForeach)->Arg(10)->Arg(1000)->Arg(100000);
BENCHMARK(mapWalk)->Arg(10)->Arg(1000)->Arg(100000);
BENCHMARK(vectorAdd)->Arg(10)->Arg(1000)->Arg(100000);

}  // namespace

BENCHMARK_MAIN();
