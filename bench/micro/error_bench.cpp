// Micro-benchmarks of the error channel: what one throw of ErrorException
// costs on this machine, from error() to a handler some frames up, and what
// one message of the parser costs as the demo's loop meets it.
//
// The bare throw is the floor of the error path: every message of the
// parser is one such throw, so no change to the parser can make a message
// cheaper than the throw that carries it.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "app/json_element.h"
#include "app/json_parser.h"
#include "orvane/scanner/token_scanner.h"
#include "orvane/support/error.h"
#include "orvane/support/internal/out_of_line.h"

namespace {

const char* const kMessage = "JSON element type passed to parseJSON not recognized.";

// `depth` frames of its own between the handler and error().
ORVANE_OUT_OF_LINE int raiseBelow(int depth) {
    if (depth < 0) return 0;  // never: keeps a way out that the compiler can see
    if (depth == 0) orvane::error(kMessage);
    int below = raiseBelow(depth - 1);
    // Work after the call keeps every frame a frame of its own.
    benchmark::DoNotOptimize(below);
    return below + 1;
}

void bareThrow(benchmark::State& state) {
    orvane::throwErrors = true;
    const int depth = static_cast<int>(state.range(0));
    long caught = 0;
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(raiseBelow(depth));
        } catch (orvane::ErrorException& e) {
            caught += static_cast<long>(e.getMessage().size());
        }
    }
    benchmark::DoNotOptimize(caught);
    state.SetItemsProcessed(state.iterations());
}

// The demo's loop over a text of commas: every parseJSON call reads one and
// raises the not-recognized message, which the loop catches and goes on.
void parserMessage(benchmark::State& state) {
    orvane::throwErrors = true;
    const std::string text(10000, ',');
    long messages = 0;
    for (auto _ : state) {
        std::istringstream stream(text);
        orvane::TokenScanner scanner;
        orvane::configureScannerForJSON(scanner);
        scanner.attachInput(stream);
        orvane::JSONReader reader(scanner);
        while (true) {
            try {
                orvane::JSONElement* element = reader.read();
                if (element == nullptr) break;
                orvane::disposeJSON(element);
            } catch (orvane::ErrorException& e) {
                messages += e.getMessage().empty() ? 0 : 1;
            }
        }
    }
    benchmark::DoNotOptimize(messages);
    state.SetItemsProcessed(messages);
}

}  // namespace

BENCHMARK(bareThrow)->Arg(0)->Arg(2)->Arg(8)->Arg(32);
BENCHMARK(parserMessage)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
