// What a fuzz target does when a property fails: say which, and abort, so
// that the fuzzing engine records the input and the replay run fails.
#ifndef ORVANE_FUZZ_FUZZ_CHECK_H
#define ORVANE_FUZZ_FUZZ_CHECK_H

#include <cstdlib>
#include <iostream>
#include <string>

namespace orvane {

// `describe` is only called on failure, so a check in a loop costs nothing.
template <typename Describe>
void fuzzCheck(bool holds, Describe describe) {
    if (holds) return;
    const std::string what = describe();
    std::cerr << "fuzz property failed: " << what << std::endl;
    std::abort();
}

// The text with every byte outside printable ASCII written as \xNN, for
// the failure messages.
inline std::string visible(const std::string& text) {
    static const char digits[] = "0123456789abcdef";
    std::string shown;
    for (const char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte >= 32 && byte < 127 && byte != '\\') {
            shown += ch;
        } else {
            shown += "\\x";
            shown += digits[byte >> 4];
            shown += digits[byte & 15];
        }
    }
    return shown;
}

}  // namespace orvane

#endif
