// Token recognition: readToken, pushBackToken and the one token scanner per
// kind of token behind them. They read through the character source
// (character_source.h), which decides how the stream is read; here only what
// the characters mean is decided. Each scanner reads its token from the first
// character on and gives back the one character it reads too far, so that
// character starts the next token.
#include <cstddef>
#include <string>
#include <utility>

#include "orvane/scanner/token_scanner.h"
#include "orvane/support/error.h"
#include "orvane/support/internal/assertions.h"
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
    explicit Recognizer(TokenScanner& owner) : scanner(owner), source(*owner.input, owner.pushedBackChars) {}

    // The next token; one of one character, and such a token only, is
    // handed out as its code. Most tokens of JSON text are a bracket, a
    // brace, a colon or a comma after a blank, or right after the number
    // that gave it back, which a quick look finds; the full search for the
    // token's start is left for the rest. Every return is of a temporary or
    // of the one token a scanner builds, so the token is built in the
    // caller's string.
    std::string readTokenOrCharacter(int& character) {
        ORVANE_ASSERT(scanner.pushedBackTokens.isEmpty());
        int ch = source.lookAtTokenStart(scanner.whitespaceSkipping);
        if (ch == -1 || (ch == '/' && scanner.commentSkipping)) ch = skipToTokenStart();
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

private:
    enum class TokenStart { END, QUOTED_STRING, NUMBER, WORD, OPERATOR };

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

    // Passes the blanks and comments to be skipped and looks at the first
    // character of the token. A "/" that opens no comment is given back
    // together with the character after it, which was read to tell.
    ORVANE_OUT_OF_LINE int skipToTokenStart() {
        while (true) {
            const int ch = scanner.whitespaceSkipping ? source.skipBlanks() : source.peek();
            if (ch != '/' || !scanner.commentSkipping) return ch;
            source.take();
            const int next = source.peek();
            if (next == '/') {
                source.take();
                skipLineComment();
            } else if (next == '*') {
                source.take();
                skipBlockComment();
            } else {
                source.holdNext();
                source.giveBack('/');
                return '/';
            }
        }
    }

    // Runs past the line end that closes the comment, or to end of input.
    void skipLineComment() {
        while (true) {
            const int ch = source.take();
            if (ch == -1 || ch == '\n' || ch == '\r') return;
        }
    }

    // Runs past the "*/" that closes the comment, or to end of input. The
    // "*" of the opening "/*" has been read already and does not count, so
    // "/*/" is still open.
    void skipBlockComment() {
        int previous = -1;
        while (true) {
            const int ch = source.take();
            if (ch == -1 || (ch == '/' && previous == '*')) return;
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

    const TokenScanner& scanner;
    CharacterSource source;
};

// The one way of reading a token, with a token of one character made into
// its string again.
std::string TokenScanner::readToken() {
    if (!pushedBackTokens.isEmpty()) return pushedBackTokens.pop();
    int character;
    std::string token = readTokenOrCharacter(character);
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

std::string TokenScanner::readTokenOrCharacter(int& character) {
    if (!pushedBackTokens.isEmpty()) return takePushedBack(pushedBackTokens, character);
    return Recognizer(*this).readTokenOrCharacter(character);
}

int TokenScanner::charactersHeldAtTokenStart() {
    if (!pushedBackTokens.isEmpty()) return -1;
    if (whitespaceSkipping) static_cast<void>(CharacterSource(*input, pushedBackChars).skipBlanks());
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

void TokenScanner::pushBackToken(std::string token) { pushedBackTokens.push(std::move(token)); }

}  // namespace ORVANE_SCANNER_BUILD
}  // namespace orvane
