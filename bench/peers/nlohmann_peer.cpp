// Benchmark peer: reads concatenated JSON values from standard input with
// nlohmann/json and prints each one compact, keys sorted, on a line of its own.
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

int main() {
    std::ios::sync_with_stdio(false);
    std::istream& in = std::cin;
    std::string line;
    for (;;) {
        in >> std::ws;
        if (in.peek() == std::char_traits<char>::eof()) break;
        nlohmann::json value;
        in >> value;  // reads one value and stops after it
        line = value.dump();
        line += '\n';
        std::cout.write(line.data(), static_cast<std::streamsize>(line.size()));
    }
    std::cout.flush();
    return 0;
}
