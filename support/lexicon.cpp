#include "orvane/support/lexicon.h"

#include <utility>

namespace orvane {

namespace {

// Folds A-Z to a-z in place. Bytes are compared as they are, so a byte of
// 128-255 never reaches a locale-dependent case mapping.
void foldAsciiLetters(std::string& text) {
    for (char& ch : text) {
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    }
}

}  // namespace

Lexicon::Lexicon() = default;
Lexicon::~Lexicon() = default;

void Lexicon::insertWord(std::string word) {
    foldAsciiLetters(word);
    words.insert(std::move(word));
}

bool Lexicon::hasWord(std::string word) const {
    foldAsciiLetters(word);
    return words.count(word) != 0;
}

bool Lexicon::hasPrefix(std::string prefix) const {
    if (prefix.empty()) return true;
    foldAsciiLetters(prefix);
    // The first word not less than the prefix is the only candidate: any word
    // that begins with the prefix sorts at or after it, and before every word
    // that does not.
    const auto candidate = words.lower_bound(prefix);
    return candidate != words.end() && candidate->compare(0, prefix.size(), prefix) == 0;
}

}  // namespace orvane
