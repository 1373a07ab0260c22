/*
 * Checks how Lexicon stores and finds words: ASCII letters match in either case, other bytes match
 * exactly, and a repeated word counts once. Each test fills its own lexicon through insertWord and
 * then queries it, so the tests share no state and can run in any order.
 */
#include "orvane/support/lexicon.h"

#include <gtest/gtest.h>

#include <string>

namespace orvane {
namespace {

TEST(LexiconTest, EmptyLexiconHoldsNoWordButTheEmptyPrefix) {
    const Lexicon lexicon;
    EXPECT_TRUE(lexicon.isEmpty());
    EXPECT_EQ(lexicon.size(), 0);
    EXPECT_FALSE(lexicon.hasWord(""));
    EXPECT_FALSE(lexicon.hasWord("a"));
    EXPECT_TRUE(lexicon.hasPrefix(""));
    // The NUL is built by count because std::string("\0") would be empty, and the empty prefix is
    // held.
    for (const std::string& prefix :
         {std::string("a"), std::string("<"), std::string(1, '\0'), std::string("\xff")}) {
        EXPECT_FALSE(lexicon.hasPrefix(prefix)) << prefix;
    }
}

TEST(LexiconTest, FoldsAsciiLettersOnStoreAndLookUp) {
    Lexicon lexicon;
    lexicon.insertWord("AbC");
    for (const char* word : {"abc", "ABC", "aBc"}) EXPECT_TRUE(lexicon.hasWord(word)) << word;
    for (const char* word : {"ab", "abcd", "abd", ""}) EXPECT_FALSE(lexicon.hasWord(word)) << word;
}

TEST(LexiconTest, LeavesBytesOutsideAsciiLettersAsTheyAre) {
    Lexicon lexicon;
    lexicon.insertWord("\xC9");  // a capital letter in Latin-1, not folded
    lexicon.insertWord("[@]");   // '@' and '[' border the capitals
    EXPECT_TRUE(lexicon.hasWord("\xC9"));
    EXPECT_FALSE(lexicon.hasWord("\xE9"));
    EXPECT_TRUE(lexicon.hasWord("[@]"));
    // Setting bit 0x20, which lowers a letter, would turn "[@]" into "{`}" and make this look-up
    // succeed.
    EXPECT_FALSE(lexicon.hasWord("{`}"));
}

TEST(LexiconTest, StoresAWordOnceWhateverItsCase) {
    Lexicon lexicon;
    lexicon.insertWord("x");
    lexicon.insertWord("X");
    lexicon.insertWord("x");
    EXPECT_EQ(lexicon.size(), 1);
    lexicon.insertWord("y");
    EXPECT_EQ(lexicon.size(), 2);
}

TEST(LexiconTest, PrefixesOfHeldWordsIncludeTheWordsThemselves) {
    Lexicon lexicon;
    for (const char* word : {"<=", "<<=", "ab", "abd", "Then"}) lexicon.insertWord(word);
    struct Case {
        const char* prefix;
        bool held;
    };
    // "<<" is held though never inserted, because "<<=" begins with it; "<=<" is not, since no
    // word goes on past "<=".
    const Case cases[] = {
        {"", true},     {"<", true},     {"<<", true},  {"<<=", true},    {"<=", true}, {"<<==", false},
        {"<=<", false}, {"<=>", false},  {"=", false},  {"a", true},      {"AB", true}, {"abc", false},
        {"abd", true},  {"abde", false}, {"tHE", true}, {"thenx", false}, {"b", false},
    };
    for (const Case& c : cases) EXPECT_EQ(lexicon.hasPrefix(c.prefix), c.held) << c.prefix;
}

}  // namespace
}  // namespace orvane
