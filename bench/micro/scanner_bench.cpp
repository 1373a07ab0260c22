// Micro-benchmarks of readToken, one token kind at a time, with the demo's
// options (whitespace skipping, number and string scanning) on a stream.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "bench/micro/token_reading.h"
#include "orvane/scanner/token_scanner.h"

namespace {

// `count` copies of `token`, each followed by one blank.
std::string repeated(const std::string& token, int count) {
    std::string text;
    // Room for the exact final length, so the appends need not reallocate: 100000 copies of "["
    // take (1 + 1) * 100000 = 200000 bytes.
    text.reserve((token.size() + 1) * static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        text += token;
        text += ' ';
    }
    return text;
}

using orvane_bench::readAllTokens;

constexpr int kTokens = 100000;

void readPunctuation(benchmark::State& state) { readAllTokens(state, repeated("[", kTokens)); }
// With no blanks the text is 100000 bytes, against 200000 above; readAllTokens reports bytes per
// second, so the same time per token shows here as half the rate.
void readPunctuationPacked(benchmark::State& state) { readAllTokens(state, std::string(kTokens, ',')); }
void readWord(benchmark::State& state) { readAllTokens(state, repeated("true", kTokens)); }
void readInteger(benchmark::State& state) { readAllTokens(state, repeated("1234567", kTokens)); }
void readShortString(benchmark::State& state) { readAllTokens(state, repeated("\"user_name\"", kTokens)); }
// A hundredth of the count keeps the text near 4 MB: 1000 strings of 4098 bytes with their quotes,
// and a blank after each.
void readLongString(benchmark::State& state) {
    readAllTokens(state, repeated("\"" + std::string(4096, 'x') + "\"", kTokens / 100));
}
// The 800000 blanks all precede a single token, so skipping them makes up nearly all the work.
void readWhitespace(benchmark::State& state) { readAllTokens(state, std::string(kTokens * 8, ' ') + "x"); }
// A record is 23 tokens, so 5000 of them make 115000, close to kTokens.
void readJSONRecord(benchmark::State& state) {
    readAllTokens(state,
                  repeated("{\"id\": 12345, \"name\": \"some text\", \"ok\": true, \"list\": [1, 2, 3]}\n",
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
