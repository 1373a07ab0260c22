// What the scanner and the JSON micro-benchmarks share: a scanner set up as
// the demo sets it up, and the timing of reading every token of a text.
#ifndef ORVANE_BENCH_MICRO_TOKEN_READING_H
#define ORVANE_BENCH_MICRO_TOKEN_READING_H

#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "scanner/token_scanner.h"

namespace orvane_bench {

// Whitespace skipped, numbers and strings read whole, as in the demo.
inline void configureAsTheDemo(orvane::TokenScanner& scanner) {
    scanner.enableWhitespaceSkipping();
    scanner.enableNumberScanning();
    scanner.enableStringScanning();
}

// Reads every token of `text`, once per benchmark iteration.
inline void readAllTokens(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        std::istringstream stream(text);
        orvane::TokenScanner scanner;
        configureAsTheDemo(scanner);
        scanner.attachInput(stream);
        long tokens = 0;
        while (!scanner.readToken().empty()) ++tokens;
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long>(text.size()));
}

}  // namespace orvane_bench

#endif
