// Micro-benchmarks of the JSON demo's three stages, per data shape: reading
// (scanning and parsing), printing and freeing every value of a sample file.
// The sample files come from bench/gen_data.py (the build makes them); the
// printer writes to a stream buffer that drops what it gets, so only the
// printer's own work and the inserters' are measured.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "app/json_element.h"
#include "app/json_parser.h"
#include "app/json_printer.h"
#include "bench/micro/token_reading.h"
#include "orvane/scanner/token_scanner.h"

#ifndef ORVANE_BENCH_SAMPLES
#error "ORVANE_BENCH_SAMPLES names the folder of the sample files"
#endif

namespace {

using orvane::JSONElement;

std::string loadSample(const std::string& shape) {
    const std::string path = std::string(ORVANE_BENCH_SAMPLES) + "/" + shape + ".json";
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::cerr << "missing sample file " << path << "\n";
        std::exit(1);
    }
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Fills a buffer and forgets it: a sink for the printer.
class DiscardingBuffer : public std::streambuf {
public:
    DiscardingBuffer() { setp(area, area + sizeof area); }

protected:
    int_type overflow(int_type ch) override {
        setp(area, area + sizeof area);
        if (!traits_type::eq_int_type(ch, traits_type::eof())) sputc(traits_type::to_char_type(ch));
        return traits_type::not_eof(ch);
    }

private:
    char area[1 << 16];
};

std::vector<JSONElement*> parseAll(const std::string& text) {
    std::istringstream stream(text);
    orvane::TokenScanner scanner;
    orvane::configureScannerForJSON(scanner);
    scanner.attachInput(stream);
    orvane::JSONReader reader(scanner);
    std::vector<JSONElement*> values;
    while (JSONElement* value = reader.read()) values.push_back(value);
    return values;
}

void disposeAll(std::vector<JSONElement*>& values) {
    for (JSONElement* value : values) orvane::disposeJSON(value);
    values.clear();
}

void scanOnly(benchmark::State& state, const std::string& shape) {
    orvane_bench::readAllTokens(state, loadSample(shape));
}

void parse(benchmark::State& state, const std::string& shape) {
    const std::string text = loadSample(shape);
    for (auto _ : state) {
        std::vector<JSONElement*> values = parseAll(text);
        state.PauseTiming();
        disposeAll(values);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long>(text.size()));
}

void print(benchmark::State& state, const std::string& shape) {
    const std::string text = loadSample(shape);
    std::vector<JSONElement*> values = parseAll(text);
    DiscardingBuffer sink;
    std::streambuf* const original = std::cout.rdbuf(&sink);
    for (auto _ : state) {
        for (const JSONElement* value : values) {
            orvane::printJSON(value);
            std::cout << '\n';
        }
    }
    std::cout.rdbuf(original);
    disposeAll(values);
    state.SetBytesProcessed(state.iterations() * static_cast<long>(text.size()));
}

void dispose(benchmark::State& state, const std::string& shape) {
    const std::string text = loadSample(shape);
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<JSONElement*> values = parseAll(text);
        state.ResumeTiming();
        disposeAll(values);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long>(text.size()));
}

// The demo's loop over the values of a file: each one read, printed and
// freed before the next is read, so its tree is still in the cache when it
// is printed and freed.
void printAndFreeEach(orvane::TokenScanner& scanner) {
    orvane::JSONReader reader(scanner);
    while (JSONElement* value = reader.read()) {
        orvane::printJSON(value);
        orvane::disposeJSON(value);
        std::cout << '\n';
    }
}

void demoLoop(benchmark::State& state, const std::string& shape) {
    const std::string text = loadSample(shape);
    DiscardingBuffer sink;
    std::streambuf* const original = std::cout.rdbuf(&sink);
    for (auto _ : state) {
        std::istringstream stream(text);
        orvane::TokenScanner scanner;
        orvane::configureScannerForJSON(scanner);
        scanner.attachInput(stream);
        printAndFreeEach(scanner);
    }
    std::cout.rdbuf(original);
    state.SetBytesProcessed(state.iterations() * static_cast<long>(text.size()));
}

// Throughput is counted in bytes of input, as the demo's is. Freeing runs a
// fixed number of times: each run needs a fresh parse outside the timing,
// which can cost a hundred times the freeing itself.
#define ORVANE_JSON_BENCH(shape)                                                              \
    BENCHMARK_CAPTURE(scanOnly, shape, #shape)->Unit(benchmark::kMillisecond);                \
    BENCHMARK_CAPTURE(parse, shape, #shape)->Unit(benchmark::kMillisecond);                   \
    BENCHMARK_CAPTURE(print, shape, #shape)->Unit(benchmark::kMillisecond);                   \
    BENCHMARK_CAPTURE(dispose, shape, #shape)->Unit(benchmark::kMillisecond)->Iterations(30); \
    BENCHMARK_CAPTURE(demoLoop, shape, #shape)->Unit(benchmark::kMillisecond)

ORVANE_JSON_BENCH(records);
ORVANE_JSON_BENCH(nested);
ORVANE_JSON_BENCH(integers);
ORVANE_JSON_BENCH(longstrings);
ORVANE_JSON_BENCH(strings);

}  // namespace

BENCHMARK_MAIN();
