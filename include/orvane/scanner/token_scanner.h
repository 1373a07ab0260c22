/// @file
/// The token scanner, TokenScanner, and the kinds of its tokens.
#ifndef ORVANE_SCANNER_TOKEN_SCANNER_H
#define ORVANE_SCANNER_TOKEN_SCANNER_H

#include <cstdint>
#include <istream>
#include <streambuf>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "orvane/collections/stack.h"
#include "orvane/support/export.h"
#include "orvane/support/internal/byte_tricks.h"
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
// The scanner of this build's way of reading; inline, so it is named
// orvane::TokenScanner. The API reference is made without it
// (ORVANE_DOXYGEN), so that it names the class as its users write it.
#ifndef ORVANE_DOXYGEN
inline namespace ORVANE_SCANNER_BUILD {
#endif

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

/// Where a token starts in its input, as TokenScanner::tokenStart gives it:
/// the count of bytes before it, and its line and column, both from 1. A
/// line ends after each line feed; every other byte, a tab or a carriage
/// return included, is one column. Counted from where the scanner began to
/// read its input.
struct TokenPosition {
    std::int64_t offset = 0;  ///< Bytes before the token, from 0.
    std::int64_t line = 1;    ///< Its line, from 1.
    std::int64_t column = 1;  ///< Its column in bytes, from 1.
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
///
/// What readToken makes of some inputs, with whitespace skipping, number
/// scanning, string scanning and comment skipping on, and no operators
/// defined (tokens separated by commas):
///
/// | Input | Tokens |
/// |---|---|
/// | `12abc` | `12`, `abc` |
/// | `1.5e+3` | `1.5e+3` |
/// | `1.` | `1.` |
/// | `1e` | `1e` |
/// | `1e+x` | `1e+`, `x` |
/// | `1.2.3` | `1.2`, `.`, `3` |
/// | `0x1F` | `0`, `x1F` |
/// | `-5` | `-`, `5` |
/// | `a // note` line feed `b` | `a`, `b` |
/// | `a /* note */ b` | `a`, `b` |
/// | `a /*/ b */ c` | `a`, `c` (the `*` that opens the comment does not close it) |
/// | `a /* note` (no `*` `/` after it) | `a`, then the end: an open comment takes the rest of the input |
/// | `a / b` | `a`, `/`, `b` |
/// | `"a\"b"` | `"a\"b"` (one token, escapes kept as written) |
///
/// A number is digits, then optionally `.` and digits, then optionally `E`
/// or `e`, a sign and digits, none of them required after the first digit;
/// it has no sign of its own. A line comment ends after its line feed or
/// carriage return. Without number scanning a digit is a word character
/// (`12abc` is one word); without comment skipping `/` is an operator like
/// any other.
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

    /// The next token as readTokenOrCharacter reads it, its text given as a
    /// view in place of a string, for a reader that only looks at most
    /// tokens (a number it converts, a word it compares) and keeps few. A
    /// token of one character comes as its code, with an empty view. The
    /// view is valid until the next read from the scanner; sixteen bytes
    /// may be read at the data of one that is not empty, of which only the
    /// view's own are the token's. It points into the stream buffer where the token lies whole
    /// in it with that room, else into a copy the scanner keeps.
    std::string_view readTokenView(int& character);
    /// The text of `view`, the view readTokenView gave last, as a string of
    /// the caller's: taken over from the scanner's copy where the view is of
    /// it (a long string read across refills is not copied again), else
    /// copied.
    std::string keepTokenText(std::string_view view) {
        if (view.empty()) return std::string();
        if (view.data() == viewText.data()) return std::move(viewText);
        return bytes::stringOfText(view.data(), view.size(), bytes::kSixteen);
    }

    /// A run of reads from one scanner, for a reader that takes many tokens
    /// in a row with nothing else reading its stream meanwhile (the JSON
    /// reader, one value at a time). While a run lives, the scanner keeps
    /// what it has taken of the stream buffer's window from one token to
    /// the next, in place of handing it back after each, and holds the
    /// character read one too far where it stands. Every token is the same
    /// as without the run, and so is the stream once the run ends (and
    /// whenever getPosition asks): its position and the scanner's look-ahead
    /// are those of reading one character at a time. Reading the stream
    /// other than through the scanner while a run lives is not allowed.
    /// Runs may be nested; the outermost one's end counts.
    class ORVANE_EXPORT TokenRun {
    public:
        /// Starts a run of reads from `scanner`, which must outlive it.
        explicit TokenRun(TokenScanner& scanner);
        /// Ends the run: the stream gets back what was taken of it.
        ~TokenRun();
        /// A run is neither copied nor assigned.
        /// @{
        TokenRun(const TokenRun&) = delete;
        TokenRun& operator=(const TokenRun&) = delete;
        /// @}

    private:
        TokenScanner& scanner;
    };

    /// For a reader that splits one input between several scanners: passes
    /// the whitespace before the next token, as readToken does with
    /// whitespace skipping on, and tells how many characters before the
    /// stream's read position that token begins: the characters read from the
    /// stream and held back (a held end of input counts none). -1 when a token
    /// is pushed back, as then no one place of the input stands for what the
    /// scanner reads next. With token positions enabled the whitespace is
    /// not passed, so that the next token counts it.
    int charactersHeldAtTokenStart();

    /// Reads the next token and gives it back: false at end of input.
    bool moreTokensAvailable();
    /// The stream's read position, less the length of one pushed-back token;
    /// -1 once the stream has failed. Two pushed-back tokens are an error.
    ///
    /// The position counts the character a token's end was found by, which
    /// the scanner has read and holds for the next token. With whitespace
    /// skipping on and the operator `<=` defined, `x1 <= (10)` gives the
    /// tokens `x1`, `<=`, `(`, `10` and `)`, which start at 0, 3, 6, 7 and 9
    /// and end at 2, 5, 7, 9 and 10, and getPosition after each is 3, 6, 7,
    /// 10 and 10: the blank after `x1` and after `<=`, and the `)` after
    /// `10`, were read to find where those tokens end. The start of the last
    /// token is tokenStart's.
    int getPosition();

    /// Counts the offset, line and column of every token from here on
    /// (tokenStart). Counting costs a look at every character, so it is off
    /// until asked for; switch it on before the first token is read, as the
    /// characters read before are not counted.
    void enableTokenPositions();
    /// Where the last token read starts: its offset, line and column, with
    /// token positions enabled ({0, 1, 1} before the first token and without
    /// them). The end of input is a token too, and starts where it was met.
    /// A pushed-back token, when read again, starts where the token last
    /// read started when it was pushed back, so a token read and pushed back
    /// keeps its own start.
    TokenPosition tokenStart() const;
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
    friend class CharacterSource;

    /// The scanner's own: what a run of reads keeps of the stream buffer's
    /// window between tokens, [start, end) as last taken up, of which
    /// [start, next) is taken and not yet handed back; the character at
    /// `next` may be held there as the look-ahead. All null outside a run.
    struct KeptWindow {
        std::streambuf* buffer = nullptr;  ///< The stream buffer read.
        const char* start = nullptr;       ///< Where its window was taken up.
        const char* next = nullptr;        ///< The next character to take.
        const char* end = nullptr;         ///< The end of the window.
        bool lookAheadHeld = false;        ///< The character at next is held.
        bool kept = false;                 ///< A run is open: kept after each token.
    };

    void deleteOwnedInput();
    void startNewInput();
    // The common tokens of a run, read right in the kept window, and the
    // way to all the others (token_recognition.cpp).
    bool takeFromKeptWindow(int& character, const char*& from, const char*& stop);
    std::string readInKeptWindow(int& character);
    std::string readInRunOfOne(int& character);
    std::string readOneCharacterAtATime(int& character);
    // Hands what a run has taken of the window back to the stream, with the
    // held character put into the look-ahead store, so that the stream and
    // the scanner stand as after plain reads (token_recognition.cpp).
    void settleWindow();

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

    KeptWindow runWindow;
    int openRuns = 0;
    // No comments skipped, no operators defined, no positions counted: a
    // token in a run's window may be read by readInKeptWindow.
    bool plainRules = true;
    // The text of the last token readTokenView could not show in place.
    std::string viewText;
    // Token positions, counted only once enableTokenPositions is called:
    // where the next character to be taken stands, where the last token
    // started, and the starts of the pushed-back tokens, in their order.
    bool positionsCounted = false;
    TokenPosition readPoint;
    TokenPosition lastStart;
    std::vector<TokenPosition> pushedBackStarts;
};

#ifndef ORVANE_DOXYGEN
}  // namespace ORVANE_SCANNER_BUILD
#endif
}  // namespace orvane

#endif
