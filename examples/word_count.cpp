// Counts the words of standard input (runs of letters, digits, apostrophes
// and hyphens, case kept) and prints each with its count, in ascending byte
// order of the words, then the number of distinct words.
#include <iostream>
#include <string>

#include <orvane/collections/foreach.h>
#include <orvane/collections/map.h>
#include <orvane/scanner/token_scanner.h>

int main() {
    orvane::TokenScanner scanner(std::cin);
    scanner.enableWhitespaceSkipping();
    scanner.addWordChars("'-");

    orvane::Map<std::string, int> counts;
    for (std::string token = scanner.readToken(); !token.empty(); token = scanner.readToken()) {
        if (scanner.classifyToken(token) == orvane::TOKEN_WORD) counts.put(token, counts.get(token) + 1);
    }
    // keysOf walks a copy of the map, taken once before the first key.
    for (const std::string& word : orvane::keysOf(counts)) {
        std::cout << counts.get(word) << ' ' << word << '\n';
    }
    std::cout << counts.size() << " distinct words\n";
}
