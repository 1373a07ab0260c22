/// @file
/// The token scanner, TokenScanner, and the kinds of its tokens.
#ifndef ORVANE_SCANNER_TOKEN_SCANNER_H
#define ORVANE_SCANNER_TOKEN_SCANNER_H

#include <istream>
#include <string>

#include "orvane/collections/stack.h"
#include "orvane/support/export.h"
#include "orvane/support/lexicon.h"

/// The scanner is built to read its stream in one of two ways (see
/// scanner/character_source.h): from the stream buffer's window, or, with
/// ORVANE_SCANNER_PLAIN_READS set, one character at a time through get(). Each
/// build has a namespace of its own, so one program may hold both and compare
/// them.
#if defined(ORVANE_SCANNER_PLAIN_READS) && ORVANE_SCANNER_PLAIN_READS
#define ORVANE_SCANNER_BUILD plain_reads
#else
#define ORVANE_SCANNER_BUILD buffered_reads
#endif

namespace orvane {
/// The scanner of this build's way of reading; inline, so it is named
/// orvane::TokenScanner.
inline namespace ORVANE_SCANNER_BUILD {

/// The kind of a token text, as classifyToken reads it from its first
/// character.
enum TokenKind {
    TOKEN_END = -1,     ///< The empty token: the end of input.
    TOKEN_SPACE = 0,    ///< A whitespace character first.
    TOKEN_WORD = 1,     ///< A letter or an added word character first.
    TOKEN_NUMBER = 2,   ///< A digit first.
    TOKEN_STRING = 3,   ///< A double quote first, or a single quote with more after it.
    TOKEN_OPERATOR = 4  ///< Anything else: an operator or a single character.
};

/// TokenScanner: splits a character source into tokens.
///
/// Tokens are plain strings whose first character tells their kind: words,
/// numbers, quoted strings (kept with both quotes, escapes not decoded),
/// operators, and single whitespace characters when whitespace is not
/// skipped. The empty string means end of input, and keeps coming once the
/// input is exhausted.
///
/// The scanner reads either a caller's stream, which it never deletes, or a
/// private copy of a text through a string stream of its own. Options are
/// switched on, never off, and survive attaching new input; look-ahead and
/// pushed-back tokens do not.
///
/// Characters are classified by their unsigned byte value with the classic
/// ASCII classes only: bytes 128-255 are neither letters, digits nor
/// whitespace.
class ORVANE_EXPORT TokenScanner {
public:
    /// Reads the empty text: yields only "".
    TokenScanner();
    /// Reads a copy of `text`.
    explicit TokenScanner(std::string text);
    /// Reads `stream`, which must outlive every read through this scanner.
    explicit TokenScanner(std::istream& stream);
    /// Deletes the string stream the scanner made, if any; a caller's
    /// stream is left alone.
    ~TokenScanner();

    /// A scanner is neither copied nor assigned.
    /// @{
    TokenScanner(const TokenScanner&) = delete;
    TokenScanner& operator=(const TokenScanner&) = delete;
    /// @}

    /// Reads a copy of `text`, or `stream`, from here on. Both forms start a
    /// new input: look-ahead and pushed-back tokens are dropped, and a string
    /// stream the scanner made for earlier input is deleted. Options, word
    /// characters and operators stay.
    /// @{
    void attachInput(std::string text);
    void attachInput(std::istream& stream);
    /// @}

    /// Whitespace before a token is skipped; otherwise each whitespace
    /// character is a token of its own.
    void enableWhitespaceSkipping();
    /// "//" to the end of the line and "/*" to "*/" are skipped before a token.
    void enableCommentSkipping();
    /// A digit starts a number token; otherwise digits are word characters.
    void enableNumberScanning();
    /// A double or single quote starts a quoted-string token.
    void enableStringScanning();

    /// Characters that count as word characters besides ASCII letters and digits.
    void addWordChars(const std::string& chars);
    /// A multi-character operator, recognised with its letters in any case.
    void defineOperator(std::string op);

    /// Whether `ch` is a word character: an ASCII letter or digit, or one
    /// added with addWordChars.
    bool isWordChar(char ch) const;

    /// The next token, "" at end of input.
    std::string readToken();
    /// The next readToken returns `token` unchanged; last in, first out.
    void pushBackToken(std::string token);

    /// The next token, the one readToken would return, for a reader that
    /// tells its tokens apart by their text and meets one-character ones
    /// most (the JSON reader's brackets, braces, colons and commas). A token
    /// of one character, pushed back or read, is not made into a string: its
    /// code, 0-255, goes into `character`, and "" is returned. Any other token
    /// is returned as readToken returns it ("" at the end of input), with
    /// `character` set to -1.
    std::string readTokenOrCharacter(int& character);

    /// For a reader that splits one input between several scanners: passes
    /// the whitespace before the next token, as readToken does with
    /// whitespace skipping on, and tells how many characters before the
    /// stream's read position that token begins: the characters read from the
    /// stream and held back (a held end of input counts none). -1 when a token
    /// is pushed back, as then no one place of the input stands for what the
    /// scanner reads next.
    int charactersHeldAtTokenStart();

    /// Reads the next token and gives it back: false at end of input.
    bool moreTokensAvailable();
    /// The stream's read position, less the length of one pushed-back token;
    /// -1 once the stream has failed. Two pushed-back tokens are an error.
    int getPosition();
    /// Reads the next token and raises an error unless it is `expected`.
    void expectToken(const std::string& expected);
    /// The kind of `token`, by its first character.
    TokenKind classifyToken(std::string token) const;
    /// The string value that a quoted-string token denotes, escapes decoded.
    std::string unquoteToken(std::string token) const;

private:
    // readToken's token scanners, one per kind of token, over the character
    // source (token_recognition.cpp).
    class Recognizer;

    void deleteOwnedInput();

    // The text last attached; the string stream reads a copy of its own.
    std::string inputText;
    // Never null once a constructor has finished.
    std::istream* input = nullptr;
    // True when `input` is a string stream made here, to be deleted here.
    bool ownsInput = false;
    bool whitespaceSkipping = false;
    bool commentSkipping = false;
    bool numberScanning = false;
    bool stringScanning = false;
    std::string extraWordChars;
    // Characters read too far, as codes (-1 for end of input, so that the
    // end can be given back and read again like a character).
    Stack<int> pushedBackChars;
    Stack<std::string> pushedBackTokens;
    Lexicon operators;
};

}  // namespace ORVANE_SCANNER_BUILD
}  // namespace orvane

#endif
