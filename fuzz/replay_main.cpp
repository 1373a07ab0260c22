// A stand-in for the fuzzing engine: feeds every file named on the command
// line, and every file below every directory named there, to the fuzz
// target once, in a fixed order. Built with any compiler, it keeps each
// target compiling and its seed corpus passing in the ordinary test run.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> inputsBelow(const fs::path& root) {
    std::vector<fs::path> found;
    if (fs::is_directory(root)) {
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
            if (entry.is_regular_file()) found.push_back(entry.path());
        }
        std::sort(found.begin(), found.end());
    } else {
        found.push_back(root);
    }
    return found;
}

bool replay(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::cerr << "cannot read " << file.string() << "\n";
        return false;
    }
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A copy of exactly the input's size, so that a read past its end is
    // caught by the sanitizers as it would be under the fuzzing engine.
    // An empty input still gets a valid pointer, as the engine gives it.
    static const std::uint8_t nothing = 0;
    std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
    LLVMFuzzerTestOneInput(data.empty() ? &nothing : data.data(), data.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t replayed = 0;
    bool allRead = true;
    for (int i = 1; i < argc; ++i) {
        for (const fs::path& file : inputsBelow(argv[i])) {
            allRead = replay(file) && allRead;
            ++replayed;
        }
    }
    std::cout << "replayed " << replayed << " inputs\n";
    // An empty corpus would let a broken target pass unnoticed.
    return allRead && replayed > 0 ? 0 : 1;
}
