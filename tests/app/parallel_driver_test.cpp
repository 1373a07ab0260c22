// The workers' reading of the data file against the one-thread loop's: the
// same standard output, byte for byte, over the conformance fixtures, the
// corpus, the fuzz seeds and generated texts, with pieces made so small
// that their guessed starts fall inside strings, numbers, escapes, nests,
// errors and line ends, and 1 to 16 workers.
#include "app/parallel_driver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/demo_driver.h"
#include "app/json_parser.h"
#include "orvane/scanner/token_scanner.h"
#include "testkit/cout_capture.h"
#include "tests/app/json_test_support.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

// A data file of its own for each text, removed at the end.
class TextFile {
public:
    explicit TextFile(const std::string& text)
        : path(fs::temp_directory_path() /
               ("workers-test-" + std::to_string(::getpid()) + "-" + std::to_string(++made) + ".txt")) {
        std::ofstream(path, std::ios::binary) << text;
    }
    ~TextFile() { fs::remove(path); }
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    const fs::path path;

private:
    static inline int made = 0;
};

std::string byOneThread(const fs::path& path) {
    std::ifstream input(path);
    return printedByTheDriver(input);
}

std::string byWorkers(const fs::path& path, FileOffset pieceSize, int workers) {
    std::FILE* const file = std::fopen(path.string().c_str(), "r");
    EXPECT_NE(file, nullptr);
    if (file == nullptr) return std::string();
    CoutCapture printed;
    int failure = -1;
    const bool ran = printEveryValueInPieces(file, PiecePlan{pieceSize, workers}, failure);
    std::fclose(file);
    EXPECT_TRUE(ran);
    EXPECT_EQ(failure, 0);
    return printed.text();
}

// Every piece size up to eight bytes and a few larger ones, as long as the
// file is cut into no more than about 3000 pieces; worker counts from 1 to
// 16 in turn.
void expectSameOutput(const std::string& name, const std::string& text) {
    const TextFile file(text);
    const std::string expected = byOneThread(file.path);
    static int workers = 0;
    for (const FileOffset pieceSize : {1, 2, 3, 4, 5, 6, 7, 8, 13, 31, 64, 200, 1024, 8192}) {
        if (pieceSize > 1 && static_cast<FileOffset>(text.size()) / pieceSize > 3000) continue;
        if (pieceSize == 1 && text.size() > 3000) continue;
        workers = workers % 16 + 1;
        ASSERT_EQ(byWorkers(file.path, pieceSize, workers), expected)
            << name << " in pieces of " << pieceSize << " with " << workers << " workers";
    }
}

std::string contentsOf(const fs::path& path) {
    std::ifstream input(path, std::ios::binary);
    std::ostringstream text;
    text << input.rdbuf();
    return text.str();
}

void expectSameOutputForEveryFileIn(const fs::path& directory, const std::string& suffix) {
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(directory)) {
        if (!entry.is_regular_file()) continue;
        const std::string name = entry.path().filename().string();
        if (!suffix.empty() && (name.size() < suffix.size() ||
                                name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0))
            continue;
        expectSameOutput(entry.path().string(), contentsOf(entry.path()));
        if (::testing::Test::HasFatalFailure()) return;
        ++files;
    }
    EXPECT_GT(files, 0) << directory;
}

const fs::path kSources = ORVANE_TEST_SOURCE_DIR;

// The Windows program reads with one thread (parallel_driver.h).
class WorkersTest : public ::testing::Test {
protected:
    void SetUp() override {
#ifdef _WIN32
        GTEST_SKIP() << "no workers on Windows";
#endif
    }
};

TEST_F(WorkersTest, ConformanceFixtures) {
    expectSameOutputForEveryFileIn(kSources / "tests/app/e2e", ".txt");
}

TEST_F(WorkersTest, Corpus) {
    expectSameOutputForEveryFileIn(kSources / "tests/corpus/json-test-suite/test_parsing", ".json");
}

TEST_F(WorkersTest, FuzzSeeds) {
    expectSameOutputForEveryFileIn(kSources / "fuzz/seeds/json_round_trip", "");
    expectSameOutputForEveryFileIn(kSources / "fuzz/seeds/token_scanner", "");
}

// Texts of the pieces that make boundaries hard: strings with escaped
// quotes, line ends and brackets inside, single-quoted strings, numbers
// with fractions and exponents (and "1e+x"), comment marks, deep nests,
// every error message, CR LF, bytes above 127, and an unterminated string.
std::string generatedText(unsigned seed) {
    static const char* const kPieces[] = {
        "{\"a\":1,\"b\":[true,false]}",
        "[1, 2 3]",
        "\"x\\\"]}[{\\\\\"",
        "\"line\nend\"",
        "'single'",
        "1.5e+3",
        "1e+x",
        "12345678901",
        "// not a comment [",
        "/* nor this */",
        "{\"k\" 1}",
        "{\"k\":1,}",
        "[[[[[[[[[[1]]]]]]]]]]",
        "[{\"a\":[{\"b\":{}}]}]",
        "-5",
        "null",
        "\r\n",
        "\n",
        "  ",
        "\t",
        "{abc:1, 42:2}",
        "\"\xC3\xA9\"",
        "]",
        "}",
        ",",
        ":",
        "[\"a\",\n\"b\"\n]",
        "{\n\"x\": [\n1,\n2\n]\n}",
    };
    std::mt19937 random(seed);
    std::string text;
    const std::size_t count = 40 + random() % 200;
    for (std::size_t i = 0; i < count; ++i) {
        text += kPieces[random() % (sizeof kPieces / sizeof kPieces[0])];
        if (random() % 3 == 0) text += random() % 2 == 0 ? "\n" : " ";
    }
    if (seed % 4 == 0) text += std::string(1200, '[');  // past the nesting bound
    if (seed % 5 == 0) text += "\"never closed [1,2]\n{}";
    return text;
}

TEST_F(WorkersTest, GeneratedTexts) {
    for (unsigned seed = 0; seed < 60; ++seed) {
        expectSameOutput("generated text " + std::to_string(seed), generatedText(seed));
        if (HasFatalFailure()) return;
    }
}

// A file whose lines are one value each, the common case, and one value
// that runs over many pieces.
TEST_F(WorkersTest, RecordsAndOneLargeValue) {
    std::string records;
    for (int i = 0; i < 3000; ++i) records += "{\"id\":" + std::to_string(i) + ",\"tags\":[\"a\",\"b\"]}\n";
    expectSameOutput("records", records);
    std::string large = "[\n";
    for (int i = 0; i < 3000; ++i) large += std::to_string(i) + ",\n";
    expectSameOutput("one large value", large + "0\n]\n");
}

}  // namespace
}  // namespace orvane
