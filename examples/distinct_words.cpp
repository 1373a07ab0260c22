// A user's shared library built on orvane: the distinct words of a text,
// counted in a Map whose nodes come from the library's per-thread free
// lists. It links the library's archives into a shared object, which
// needs them position-independent.
#include <orvane/collections/map.h>
#include <orvane/scanner/token_scanner.h>

#include <string>

#if defined(_WIN32)
#define DISTINCT_WORDS_API __declspec(dllexport)
#else
#define DISTINCT_WORDS_API __attribute__((visibility("default")))
#endif

// The library's one function, as a header of its own would declare it.
DISTINCT_WORDS_API int distinctWords(const std::string& text);

DISTINCT_WORDS_API int distinctWords(const std::string& text) {
    orvane::TokenScanner scanner(text);
    scanner.enableWhitespaceSkipping();
    orvane::Map<std::string, int> counts;
    for (std::string token = scanner.readToken(); !token.empty(); token = scanner.readToken()) {
        counts.put(token, counts.get(token) + 1);
    }
    return counts.size();
}
