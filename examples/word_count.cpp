// Counts the words of a text file: a word is a run of letters, digits,
// apostrophes and hyphens; case is kept. Prints each word with its count in
// ascending byte order of the words, then the number of distinct words.
#include <fstream>
#include <iostream>
#include <string>

#include <orvane/collections/foreach.h>
#include <orvane/collections/map.h>
#include <orvane/scanner/token_scanner.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: word_count FILE\n";
        return 2;
    }
    std::ifstream file(argv[1]);
    if (!file) {
        std::cerr << "word_count: cannot open " << argv[1] << '\n';
        return 1;
    }

    orvane::TokenScanner scanner(file);
    scanner.enableWhitespaceSkipping();
    scanner.addWordChars("'-");

    orvane::Map<std::string, int> counts;
    for (std::string token = scanner.readToken(); !token.empty(); token = scanner.readToken()) {
        if (scanner.classifyToken(token) == orvane::TOKEN_WORD) {
            counts.put(token, counts.get(token) + 1);
        }
    }

    // The range walks a copy of the map, taken once before the first key.
    for (const std::string& word : orvane::keysOf(counts)) {
        std::cout << counts.get(word) << ' ' << word << '\n';
    }
    std::cout << counts.size() << " distinct words\n";
    return 0;
}
