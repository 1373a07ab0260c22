// Micro-benchmarks of readToken, one token kind at a time, with the demo's
// options (whitespace skipping, number and string scanning) on a stream.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "scanner/token_scanner.h"

namespace {

// `count` copies of `token`, each followed by one blank.
std::string repeated(const std::string& token, int count) {
    std::string text;
    text.reserve((token.size() + 1) * static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        text += token;
        text += ' ';
    }
    return text;
}

void readAll(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        std::istringstream stream(text);
        orvane::TokenScanner scanner;
        scanner.enableWhitespaceSkipping();
        scanner.enableNumberScanning();
        scanner.enableStringScanning();
        scanner.attachInput(stream);
        long tokens = 0;
        while (!scanner.readToken().empty()) ++tokens;
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long>(text.size()));
}

constexpr int kTokens = 100000;

void readPunctuation(benchmark::State& state) { readAll(state, repeated("[", kTokens)); }
void readPunctuationPacked(benchmark::State& state) { readAll(state, std::string(kTokens, ',')); }
void readWord(benchmark::State& state) { readAll(state, repeated("true", kTokens)); }
void readInteger(benchmark::State& state) { readAll(state, repeated("1234567", kTokens)); }
void readShortString(benchmark::State& state) { readAll(state, repeated("\"user_name\"", kTokens)); }
void readLongString(benchmark::State& state) {
    readAll(state, repeated("\"" + std::string(4096, 'x') + "\"", kTokens / 100));
}
void readWhitespace(benchmark::State& state) { readAll(state, std::string(kTokens * 8, ' ') + "x"); }
void readJSONRecord(benchmark::State& state) {
    readAll(state, repeated("{\"id\": 12345, \"name\": \"some text\", \"ok\": true, \"list\": [1, 2, 3]}\n",
                            kTokens / 20));
}

BENCHMARK(readPunctuation);
BENCHMARK(readPunctuationPacked);
BENCHMARK(readWord);
BENCHMARK(readInteger);
BENCHMARK(readShortString);
BENCHMARK(readLongString);
BENCHMARK(readWhitespace);
BENCHMARK(readJSONRecord);

}  // namespace

BENCHMARK_MAIN();
