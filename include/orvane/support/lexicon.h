/// @class orvane::Lexicon
/// Lexicon: a set of words in which ASCII letters are compared without
/// regard to case.
///
/// Words are stored with their letters A-Z folded to a-z; every other byte,
/// 128-255 included, is kept as it is. The texts handed in are taken by value
/// and folded there, so a caller's own text is never changed.
#ifndef ORVANE_SUPPORT_LEXICON_H
#define ORVANE_SUPPORT_LEXICON_H

#include <set>
#include <string>

#include "orvane/support/export.h"

namespace orvane {

class ORVANE_EXPORT Lexicon {
public:
    /// An empty lexicon.
    Lexicon();
    /// Frees the words.
    ~Lexicon();

    /// Stores the folded word; a word already held is not stored twice.
    void insertWord(std::string word);

    /// True if the folded word is held.
    bool hasWord(std::string word) const;

    /// True if some held word begins with the folded prefix (a word equal to
    /// it counts). The empty prefix is true even for an empty lexicon.
    bool hasPrefix(std::string prefix) const;

    /// The number of words, and whether there are none. Inline: the scanner
    /// asks whether any operator is defined for every operator character it
    /// meets.
    /// @{
    int size() const { return static_cast<int>(words.size()); }
    bool isEmpty() const { return words.empty(); }
    /// @}

private:
    // Ordered, so that the words beginning with a prefix stand together from
    // the prefix's lower bound on.
    std::set<std::string> words;
};

}  // namespace orvane

#endif
