// What the scanner and the JSON micro-benchmarks share: the timing of
// reading every token of a text with a scanner set up as the parser wants.
#ifndef ORVANE_BENCH_MICRO_TOKEN_READING_H
#define ORVANE_BENCH_MICRO_TOKEN_READING_H

#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "app/json_parser.h"
#include "orvane/scanner/token_scanner.h"

namespace orvane_bench {

// Reads every token of `text`, once per benchmark iteration.
inline void readAllTokens(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        std::istringstream stream(text);
        orvane::TokenScanner scanner;
        orvane::configureScannerForJSON(scanner);
        scanner.attachInput(stream);
        long tokens = 0;
        while (!scanner.readToken().empty()) ++tokens;
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long>(text.size()));
}

}  // namespace orvane_bench

#endif
