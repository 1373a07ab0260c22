// The workers' reading of a data file against the one-thread loop's: the
// same standard output, byte for byte. The first two bytes of the input
// choose the piece size (1 to 64 bytes) and the number of workers (1 to
// 16); the rest is the file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/demo_driver.h"
#include "app/json_parser.h"
#include "app/parallel_driver.h"
#include "fuzz/fuzz_check.h"
#include "orvane/scanner/token_scanner.h"
#include "orvane/support/error.h"
#include "testkit/cout_capture.h"

namespace {

using orvane::fuzzCheck;
using orvane::visible;

std::string byOneThread(std::FILE* file) {
    std::rewind(file);
    orvane::TokenScanner scanner;
    orvane::configureScannerForJSON(scanner);
    std::string text;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) text += static_cast<char>(c);
    scanner.attachInput(text);
    orvane::CoutCapture printed;
    orvane::printEveryValue(scanner);
    return printed.text();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    orvane::throwErrors = true;
#ifdef _WIN32
    // The Windows program reads with one thread (parallel_driver.h).
    return 0;
#endif
    if (size < 2) return 0;
    const orvane::PiecePlan plan{1 + data[0] % 64, 1 + data[1] % 16};
    const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);
    std::FILE* const file = std::tmpfile();
    fuzzCheck(file != nullptr, [] { return std::string("no temporary file"); });
    std::fwrite(text.data(), 1, text.size(), file);
    std::fflush(file);
    const std::string expected = byOneThread(file);
    std::string got;
    int failure = -1;
    {
        orvane::CoutCapture printed;
        fuzzCheck(orvane::printEveryValueInPieces(file, plan, failure),
                  [] { return std::string("no workers"); });
        got = printed.text();
    }
    std::fclose(file);
    fuzzCheck(failure == 0, [] { return std::string("a read failed"); });
    fuzzCheck(got == expected, [&] {
        return visible(text) + " in pieces of " + std::to_string(plan.pieceSize) + " with " +
               std::to_string(plan.workers) + " workers printed " + visible(got) + " in place of " +
               visible(expected);
    });
    return 0;
}
