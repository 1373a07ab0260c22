// Token recognition: readToken, pushBackToken and the one token scanner per
// kind of token behind them. They read through the character source
// (character_source.h), which decides how the stream is read; here only what
// the characters mean is decided. Each scanner reads its token from the first
// character on and gives back the one character it reads too far, so that
// character starts the next token.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "orvane/scanner/token_scanner.h"
#include "orvane/support/error.h"
#include "orvane/support/internal/assertions.h"
#include "orvane/support/internal/byte_tricks.h"
#include "orvane/support/internal/out_of_line.h"
#include "scanner/ascii_classes.h"
#include "scanner/character_source.h"

namespace orvane {
inline namespace ORVANE_SCANNER_BUILD {

using ascii::charOf;

namespace {

// A string of one character. The count-and-fill constructor is a library
// call; appending to an empty string fits its own storage and stays inline.
std::string oneChar(char ch) {
    std::string text;
    text += ch;
    return text;
}

// A pushed-back token starts where it did when it was pushed back; one
// pushed back before the positions were counted has no start of its own.
void restorePushedBackStart(TokenPosition& start, std::vector<TokenPosition>& pushedBackStarts) {
    if (pushedBackStarts.empty()) return;
    start = pushedBackStarts.back();
    pushedBackStarts.pop_back();
}

// A token of one character is emptied and its code goes into `character`;
// any other token stays as it is, and `character` is -1.
void setSingleCharacterApart(std::string& token, int& character) {
    character = -1;
    if (token.size() == 1) {
        character = ascii::codeOf(token[0]);
        token.clear();
    }
}

// Whether the character at `at` follows an odd run of backslashes. A
// backslash escapes the character after it, itself included, so of a run of
// them only the count's parity tells whether the character after the run is
// escaped.
bool followsEscape(const std::string& text, std::size_t at) {
    std::size_t run = 0;
    while (run < at && text[at - 1 - run] == '\\') ++run;
    return run % 2 == 1;
}

}  // namespace

// One token's worth of reading: the scanner's options and a character source
// over its input and its look-ahead.
class TokenScanner::Recognizer {
public:
    explicit Recognizer(TokenScanner& owner)
        : scanner(owner), source(*owner.input, owner.pushedBackChars, owner.runWindow) {}

    // The next token; one of one character, and such a token only, is
    // handed out as its code. Most tokens of JSON text are a bracket, a
    // brace, a colon or a comma after a blank, or right after the number
    // that gave it back, which a quick look finds; the full search for the
    // token's start is left for the rest. Every return is of a temporary or
    // of the one token a scanner builds, so the token is built in the
    // caller's string.
    std::string readTokenOrCharacter(int& character) {
        ORVANE_ASSERT(scanner.pushedBackTokens.isEmpty());
        int ch;
        if (!scanner.positionsCounted) {
            ch = source.lookAtTokenStart(scanner.whitespaceSkipping);
            if (ch == -1 || (ch == '/' && scanner.commentSkipping)) ch = skipToTokenStart(NotCounted{});
        } else {
            ch = skipCountingToTokenStart();
        }
        std::string token = scanTokenStartedBy(ch, character);
        if (scanner.positionsCounted) countToken(token, character);
        return token;
    }

private:
    enum class TokenStart { END, QUOTED_STRING, NUMBER, WORD, OPERATOR };

    // What the characters passed between tokens are counted by: nothing,
    // or the position of the next character (enableTokenPositions).
    struct NotCounted {
        void operator()(int) const {}
    };
    struct Counted {
        TokenPosition& at;
        void operator()(int ch) const {
            ++at.offset;
            if (ch == '\n') {
                ++at.line;
                at.column = 1;
            } else {
                ++at.column;
            }
        }
        void operator()(const char* run, std::size_t length) const {
            for (std::size_t i = 0; i < length; ++i) (*this)(ascii::codeOf(run[i]));
        }
    };

    // With token positions counted, every character passed before a token
    // and every character of the token is counted: the token starts where
    // the characters before it end.
    ORVANE_OUT_OF_LINE int skipCountingToTokenStart() {
        const int ch = skipToTokenStart(Counted{scanner.readPoint});
        scanner.lastStart = scanner.readPoint;
        return ch;
    }
    ORVANE_OUT_OF_LINE void countToken(const std::string& token, int character) {
        const Counted count{scanner.readPoint};
        if (character >= 0) count(character);
        count(token.data(), token.size());
    }

    // The token that `ch`, looked at and not taken, starts.
    std::string scanTokenStartedBy(int ch, int& character) {
        character = -1;
        switch (tokenStartedBy(ch)) {
            case TokenStart::END:
                source.take();
                return std::string();
            case TokenStart::QUOTED_STRING:
                return scanQuotedToken();
            case TokenStart::NUMBER:
                return scanNumber(character);
            case TokenStart::WORD:
                return scanWordToken(character);
            case TokenStart::OPERATOR:
                break;
        }
        return scanOperator(character);
    }

    // What kind of token the character `ch` starts, by the options: the one
    // place that decides it. Whitespace and comments have been skipped by
    // then, where they are to be.
    TokenStart tokenStartedBy(int ch) const {
        if (ch == -1) return TokenStart::END;
        if (ascii::isQuote(ch) && scanner.stringScanning) return TokenStart::QUOTED_STRING;
        if (ascii::isDigit(ch) && scanner.numberScanning) return TokenStart::NUMBER;
        if (isWordCode(ch)) return TokenStart::WORD;
        return TokenStart::OPERATOR;
    }

    bool isWordCode(int ch) const { return ascii::isWordCode(ch, scanner.extraWordChars); }

    // Passes the blanks and comments to be skipped, each character passed
    // handed to `count`, and looks at the first character of the token. A
    // "/" that opens no comment is given back together with the character
    // after it, which was read to tell.
    template <typename Count>
    ORVANE_OUT_OF_LINE int skipToTokenStart(const Count& count) {
        while (true) {
            const int ch = scanner.whitespaceSkipping ? source.skipBlanks(count) : source.peek();
            if (ch != '/' || !scanner.commentSkipping) return ch;
            source.take();
            const int next = source.peek();
            if (next == '/' || next == '*') {
                count('/');
                count(source.take());
                if (next == '/') {
                    skipLineComment(count);
                } else {
                    skipBlockComment(count);
                }
            } else {
                source.holdNext();
                source.giveBack('/');
                return '/';
            }
        }
    }

    // Runs past the line end that closes the comment, or to end of input.
    template <typename Count>
    void skipLineComment(const Count& count) {
        while (true) {
            const int ch = source.take();
            if (ch == -1) return;
            count(ch);
            if (ch == '\n' || ch == '\r') return;
        }
    }

    // Runs past the "*/" that closes the comment, or to end of input. The
    // "*" of the opening "/*" has been read already and does not count, so
    // "/*/" is still open.
    template <typename Count>
    void skipBlockComment(const Count& count) {
        int previous = -1;
        while (true) {
            const int ch = source.take();
            if (ch == -1) return;
            count(ch);
            if (ch == '/' && previous == '*') return;
            previous = ch;
        }
    }

    // The token keeps both quotes and every character between them
    // unchanged. A backslash only keeps the character after it from closing
    // the string.
    std::string scanQuotedToken() {
        ORVANE_ASSERT(tokenStartedBy(source.peek()) == TokenStart::QUOTED_STRING);
        const char quote = charOf(source.peek());
        std::string token = source.takeFirstAndRunThrough(quote);
        const bool closed = token.size() > 1 && token.back() == quote;
        if (!closed || followsEscape(token, token.size() - 1)) readRestOfString(token, closed);
        return token;
    }

    // The string goes on after a quote that a backslash keeps from closing
    // it, or has run to the end of input (`closed` false).
    ORVANE_OUT_OF_LINE void readRestOfString(std::string& token, bool closed) {
        const char quote = token[0];
        while (closed && followsEscape(token, token.size() - 1))
            closed = source.appendRunThrough(token, quote);
        if (!closed) {
            source.take();
            error("TokenScanner found unterminated string");
        }
    }

    // The number syntax: digits, then optionally "." and digits, then
    // optionally "E" or "e", a sign and digits, none of them required after
    // the first digit. The character that ends the number is given back, end
    // of input included, which is then read again as end of input by the
    // next token.
    std::string scanNumber(int& character) {
        ORVANE_ASSERT(tokenStartedBy(source.peek()) == TokenStart::NUMBER);
        std::string token = source.takeFirstAndDigits();
        const int after = source.peek();
        if (after == '.' || after == 'E' || after == 'e') readFractionAndExponent(token, after);
        source.holdNext();
        setSingleCharacterApart(token, character);
        return token;
    }

    // A number that stops after its exponent letter or sign keeps them: "1e "
    // gives "1e", "1e+x" gives "1e+" and leaves "x" for the next token, so
    // no character is read twice or lost.
    ORVANE_OUT_OF_LINE void readFractionAndExponent(std::string& token, int after) {
        if (after == '.') {
            token += charOf(source.take());
            source.appendDigits(token);
            after = source.peek();
        }
        if (after == 'E' || after == 'e') {
            token += charOf(source.take());
            const int sign = source.peek();
            if (sign == '+' || sign == '-') token += charOf(source.take());
            source.appendDigits(token);
        }
    }

    std::string scanWordToken(int& character) {
        ORVANE_ASSERT(tokenStartedBy(source.peek()) == TokenStart::WORD);
        std::string token = source.takeFirstAndRunWhile([this](int ch) { return isWordCode(ch); });
        source.holdNext();
        setSingleCharacterApart(token, character);
        return token;
    }

    // The longest defined operator that starts here, else the one character.
    // No operator begins with any character when none is defined: the
    // character is the token, and no string is made.
    std::string scanOperator(int& character) {
        ORVANE_ASSERT(tokenStartedBy(source.peek()) == TokenStart::OPERATOR);
        ORVANE_ASSERT(!scanner.whitespaceSkipping || !ascii::isWhitespace(source.peek()));
        if (!scanner.operators.isEmpty()) return scanDefinedOperator(character);
        character = source.take();
        return std::string();
    }

    ORVANE_OUT_OF_LINE std::string scanDefinedOperator(int& character) {
        std::string op = oneChar(charOf(source.take()));
        matchDefinedOperator(op);
        setSingleCharacterApart(op, character);
        return op;
    }

    // The token grows while it still begins some operator, which leaves it
    // one character past the last such beginning; it then shrinks back to a
    // defined operator, giving each removed character back so the next token
    // reads them again in their order.
    ORVANE_OUT_OF_LINE void matchDefinedOperator(std::string& op) {
        const Lexicon& defined = scanner.operators;
        while (defined.hasPrefix(op)) {
            const int ch = source.take();
            if (ch == -1) break;
            op += charOf(ch);
        }
        while (op.size() > 1 && !defined.hasWord(op)) {
            source.giveBack(ascii::codeOf(op.back()));
            op.pop_back();
        }
    }

    TokenScanner& scanner;
    CharacterSource source;
};

// The one way of reading a token, with a token of one character made into
// its string again.
std::string TokenScanner::readToken() {
    if (!pushedBackTokens.isEmpty()) {
        if (positionsCounted) restorePushedBackStart(lastStart, pushedBackStarts);
        return pushedBackTokens.pop();
    }
    int character;
    // Outside a run, the way of a token read alone is taken at once.
    std::string token = !runWindow.kept && plainRules && pushedBackChars.isEmpty()
                            ? readInRunOfOne(character)
                            : readTokenOrCharacter(character);
    if (character >= 0) token += charOf(character);
    return token;
}

namespace {

ORVANE_OUT_OF_LINE std::string takePushedBack(Stack<std::string>& pushedBack, int& character) {
    std::string token = pushedBack.pop();
    setSingleCharacterApart(token, character);
    return token;
}

}  // namespace

// Most tokens of a run lie whole in the window, after the look-ahead of the
// token before or a few blanks: a one-character token, a number of digits
// alone, a word of letters and digits, a string without a backslash before
// its closing quote. They are taken here, by the same rules as the
// recognizer's and with the same effect: a number or a word leaves the
// character after it held. A token of one character goes into `character`;
// any other is [from, stop) of the window. False for every other token (one
// that runs into the end of the window, a number with a fraction or an
// exponent, a word with added word characters, a string whose closing quote
// may be escaped, the end of the window): it is left to the recognizer from
// its first character, the blanks before it passed.
ORVANE_IN_LINE bool TokenScanner::takeFromKeptWindow(int& character, const char*& from, const char*& stop) {
    const char* const end = runWindow.end;
    from = runWindow.next;
    if (whitespaceSkipping) {
        from = window::skipBlanks(from, end);
        runWindow.next = from;
        if (from == end) return false;
    }
    const int first = ascii::codeOf(*from);
    character = -1;
    if (ascii::isQuote(first) && stringScanning) {
        const char* const close = bytes::findByte(from + 1, end, *from);
        if (close == end || close[-1] == '\\') return false;
        stop = close + 1;
        runWindow.next = stop;
        runWindow.lookAheadHeld = false;
        return true;
    }
    if (ascii::isDigit(first) && numberScanning) {
        stop = bytes::skipDigits(from + 1, end);
        if (stop == end || *stop == '.' || *stop == 'E' || *stop == 'e') return false;
    } else if (!extraWordChars.empty()) {
        return false;
    } else if (ascii::isLetter(first) || ascii::isDigit(first)) {
        stop = from + 1;
        while (stop != end && (ascii::isLetter(ascii::codeOf(*stop)) || ascii::isDigit(ascii::codeOf(*stop))))
            ++stop;
        if (stop == end) return false;
    } else {
        // An operator, or whitespace that is not skipped: one character,
        // with nothing read after it.
        runWindow.next = from + 1;
        runWindow.lookAheadHeld = false;
        character = first;
        return true;
    }
    runWindow.next = stop;
    runWindow.lookAheadHeld = true;
    if (stop - from == 1) character = first;
    return true;
}

ORVANE_IN_LINE std::string TokenScanner::readInKeptWindow(int& character) {
    const char* from = nullptr;
    const char* stop = nullptr;
    if (!takeFromKeptWindow(character, from, stop)) return readOneCharacterAtATime(character);
    if (character >= 0) return std::string();
    return window::runText(from, stop, runWindow.end);
}

std::string TokenScanner::readTokenOrCharacter(int& character) {
    if (!pushedBackTokens.isEmpty()) {
        if (positionsCounted) restorePushedBackStart(lastStart, pushedBackStarts);
        return takePushedBack(pushedBackTokens, character);
    }
    if (runWindow.next != runWindow.end && plainRules && pushedBackChars.isEmpty())
        return readInKeptWindow(character);
    if (!runWindow.kept && plainRules && pushedBackChars.isEmpty()) return readInRunOfOne(character);
    return readOneCharacterAtATime(character);
}

// A token read outside a run is read in a run of its own, from the window
// taken up here, so that it takes the way of the kept window all the same;
// the run's end hands the window back and holds the character read one too
// far, as a plain read leaves them.
ORVANE_OUT_OF_LINE std::string TokenScanner::readInRunOfOne(int& character) {
    const TokenRun run(*this);
    std::streambuf* const buffer = window::bufferReadInPlace(*input);
    if (buffer != nullptr) {
        runWindow.buffer = buffer;
        runWindow.start = runWindow.next = window::GetArea::next(buffer);
        runWindow.end = window::GetArea::end(buffer);
        if (runWindow.next != runWindow.end) return readInKeptWindow(character);
    }
    return readOneCharacterAtATime(character);
}

ORVANE_OUT_OF_LINE std::string TokenScanner::readOneCharacterAtATime(int& character) {
    return Recognizer(*this).readTokenOrCharacter(character);
}

std::string_view TokenScanner::readTokenView(int& character) {
    if (pushedBackTokens.isEmpty() && runWindow.next != runWindow.end && plainRules &&
        pushedBackChars.isEmpty()) {
        const char* from = nullptr;
        const char* stop = nullptr;
        if (takeFromKeptWindow(character, from, stop)) {
            if (character >= 0) return std::string_view();
            const auto length = static_cast<std::size_t>(stop - from);
            if (runWindow.end - from >= 16) return std::string_view(from, length);
            viewText.assign(from, length);
            return viewText;
        }
    }
    viewText = readTokenOrCharacter(character);
    if (!bytes::holdsSixteenBytes(viewText)) viewText.reserve(15);
    return viewText;
}

void TokenScanner::pushBackToken(std::string token) {
    if (positionsCounted) pushedBackStarts.push_back(lastStart);
    pushedBackTokens.push(std::move(token));
}

void TokenScanner::settleWindow() {
    if (runWindow.buffer == nullptr) return;
    if (runWindow.lookAheadHeld) {
        ORVANE_ASSERT(pushedBackChars.isEmpty() && runWindow.next != runWindow.end);
        pushedBackChars.push(ascii::codeOf(*runWindow.next++));
        runWindow.lookAheadHeld = false;
    }
    window::handBack(runWindow.buffer, runWindow.start, runWindow.next);
    runWindow.buffer = nullptr;
    runWindow.start = runWindow.next = runWindow.end = nullptr;
}

TokenScanner::TokenRun::TokenRun(TokenScanner& owner) : scanner(owner) {
    ++scanner.openRuns;
    scanner.runWindow.kept = true;
}

TokenScanner::TokenRun::~TokenRun() {
    if (--scanner.openRuns > 0) return;
    scanner.runWindow.kept = false;
    scanner.settleWindow();
}

int TokenScanner::charactersHeldAtTokenStart() {
    if (!pushedBackTokens.isEmpty()) return -1;
    // The stream's position counts only once what a run keeps of its window
    // is handed back, before the blanks are passed and after.
    settleWindow();
    // With token positions counted, the blanks are left for the next token,
    // which counts them.
    if (whitespaceSkipping && !positionsCounted) {
        static_cast<void>(CharacterSource(*input, pushedBackChars, runWindow).skipBlanks([](auto&&...) {}));
    }
    settleWindow();
    // Every character held was read from the stream, and they are held in
    // the order they came in; a held end of input stands at the stream's end.
    // Mostly none is held, or the one after a number.
    if (pushedBackChars.isEmpty()) return 0;
    if (pushedBackChars.size() == 1) return pushedBackChars.peek() == -1 ? 0 : 1;
    int held = 0;
    Stack<int> taken;
    while (!pushedBackChars.isEmpty()) {
        const int ch = pushedBackChars.pop();
        if (ch != -1) ++held;
        taken.push(ch);
    }
    while (!taken.isEmpty()) pushedBackChars.push(taken.pop());
    return held;
}

}  // namespace ORVANE_SCANNER_BUILD
}  // namespace orvane
