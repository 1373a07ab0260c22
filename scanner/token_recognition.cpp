// Token recognition: readToken, pushBackToken and the token scanners behind
// them. readToken hands each scanner the token's first character, which is
// the same as giving it back for the scanner to read again, without the trip
// through the pushed-back characters. Each scanner gives back the one
// character it reads too far, so that character starts the next token.
#include <cstddef>
#include <cstring>
#include <string>
#include <utility>

#include "scanner/ascii_classes.h"
#include "scanner/buffered_tokens.h"
#include "scanner/character_layer.h"
#include "scanner/token_scanner.h"
#include "support/error.h"

namespace orvane {

namespace {

// The text form of a character code 0-255.
char charOf(int ch) { return static_cast<char>(static_cast<unsigned char>(ch)); }

// A string of one character. The count-and-fill constructor is a library
// call; appending to an empty string fits its own storage and stays inline.
std::string oneChar(char ch) {
    std::string text;
    text += ch;
    return text;
}

bool isQuote(int ch) { return ch == '"' || ch == '\''; }

// Whether the character after the `size` characters at `text` is escaped,
// given whether the first of them was: every backslash flips that, any
// other character clears it, so only the run of backslashes at the end
// counts.
bool endsEscaped(const char* text, std::size_t size, bool escapedBefore) {
    std::size_t run = 0;
    while (run < size && text[size - 1 - run] == '\\') ++run;
    const bool odd = run % 2 == 1;
    return run == size ? escapedBefore != odd : odd;
}

}  // namespace

// A token that lies whole in the stream buffer is built straight from it
// (see buffered_tokens.h); every other one is read character by character.
std::string TokenScanner::readToken() {
    if (!pushedBackTokens.isEmpty()) return pushedBackTokens.pop();
    if (!pushedBackChars.isEmpty()) {
        const int held = pushedBackChars.peek();
        if (pushedBackChars.size() == 1 && isLoneCharacterToken(held)) {
            pushedBackChars.pop();
            return oneChar(charOf(held));
        }
        if (pushedBackChars.size() != 1 || !whitespaceSkipping || !ascii::isWhitespace(held)) {
            return readTokenByCharacters();
        }
        // A blank that the skipping would pass over anyway.
        pushedBackChars.pop();
    }
    const BufferedToken found = findBufferedToken();
    if (found.length == 0) {
        if (found.taken != 0) takeBuffered(found.taken);
        return readTokenByCharacters();
    }
    std::string token(found.text, found.length);
    takeBuffered(found.taken);
    if (found.givesBackNext) unreadChar(ascii::codeOf(found.text[found.length]));
    return token;
}

// The token read as the character layer delivers it, one character at a
// time, for every case that readTokenFromBuffer leaves alone.
std::string TokenScanner::readTokenByCharacters() {
    int ch;
    while (true) {
        ch = whitespaceSkipping ? readCharAfterBlanks() : readChar();
        if (ch != '/' || !commentSkipping) break;
        const int next = readChar();
        if (next == '/') {
            skipLineComment();
        } else if (next == '*') {
            skipBlockComment();
        } else {
            unreadChar(next);
            break;
        }
    }

    if (ch == -1) return std::string();
    if (isQuote(ch) && stringScanning) return scanQuotedToken(ch);
    if (ascii::isDigit(ch) && numberScanning) return scanNumber(ch);
    if (isWordCode(ch)) return scanWordToken(ch);
    return scanOperator(ch);
}

void TokenScanner::pushBackToken(std::string token) { pushedBackTokens.push(std::move(token)); }

// Skipping the blanks and then reading a character, in one: the blank run
// is skipped and the first other character read without giving it back in
// between. At the end of input the end is read once more, as after a skip
// that ran into it. Blanks inside the stream buffer are mostly passed by
// findBufferedToken already; this is the way for the rest.
int TokenScanner::readCharAfterBlanks() {
    while (true) {
        const int ch = readChar();
        if (ch == -1) return readChar();
        if (!ascii::isWhitespace(ch)) return ch;
    }
}

// Runs past the line end that closes the comment, or to end of input.
void TokenScanner::skipLineComment() {
    while (true) {
        const int ch = readChar();
        if (ch == -1 || ch == '\n' || ch == '\r') return;
    }
}

// Runs past the "*/" that closes the comment, or to end of input. The "*" of
// the opening "/*" has been read already and does not count, so "/*/" is
// still open.
void TokenScanner::skipBlockComment() {
    int previous = -1;
    while (true) {
        const int ch = readChar();
        if (ch == -1 || (ch == '/' && previous == '*')) return;
        previous = ch;
    }
}

std::string TokenScanner::scanWordToken() { return scanWordToken(readChar()); }

std::string TokenScanner::scanWordToken(int first) {
    std::string token;
    if (first == -1) return token;
    if (!isWordCode(first)) {
        unreadChar(first);
        return token;
    }
    token += charOf(first);
    unreadChar(readRun(token, [this](int ch) { return isWordCode(ch); }));
    return token;
}

// The number syntax as a state machine. Each step reads one character; a
// character that leads to any state but DONE is appended to the token, the
// one that leads to DONE is given back (end of input included, which is then
// read again as end of input by the next token).
//
//   state          digit      "."        "E"/"e"    "+"/"-"    other, -1
//   START          INTEGER    error      error      error      error
//   INTEGER        INTEGER    FRACTION   EXPONENT   DONE       DONE
//   FRACTION       FRACTION   DONE       EXPONENT   DONE       DONE
//   EXPONENT       EXP_DIGITS DONE       DONE       EXP_SIGN   DONE
//   EXP_SIGN       EXP_DIGITS DONE       DONE       DONE       DONE
//   EXP_DIGITS     EXP_DIGITS DONE       DONE       DONE       DONE
//
// A number that stops after its exponent letter or sign keeps them: "1e "
// gives "1e", "1e+x" gives "1e+" and leaves "x" for the next token. Only the
// character that ends the number goes back, so none is read twice or lost.
std::string TokenScanner::scanNumber() { return scanNumber(readChar()); }

std::string TokenScanner::scanNumber(int first) {
    enum State { INTEGER, FRACTION, EXPONENT, EXP_SIGN, EXP_DIGITS, DONE };
    if (!ascii::isDigit(first)) {
        unreadChar(first);
        error("Internal error: illegal call to scanNumber");
    }
    std::string token = oneChar(charOf(first));
    State state = INTEGER;
    // One step of the machine: true when `ch` belongs to the number.
    const auto step = [&state](int ch) {
        const bool digit = ascii::isDigit(ch);
        const bool exponentLetter = ch == 'E' || ch == 'e';
        State next = DONE;
        switch (state) {
            case INTEGER:
                if (digit) {
                    next = INTEGER;
                } else if (ch == '.') {
                    next = FRACTION;
                } else if (exponentLetter) {
                    next = EXPONENT;
                }
                break;
            case FRACTION:
                if (digit) {
                    next = FRACTION;
                } else if (exponentLetter) {
                    next = EXPONENT;
                }
                break;
            case EXPONENT:
                if (digit) {
                    next = EXP_DIGITS;
                } else if (ch == '+' || ch == '-') {
                    next = EXP_SIGN;
                }
                break;
            case EXP_SIGN:
            case EXP_DIGITS:
                if (digit) next = EXP_DIGITS;
                break;
            case DONE:
                break;
        }
        state = next;
        return next != DONE;
    };
    unreadChar(readRun(token, step));
    return token;
}

// The token keeps both quotes and every character between them unchanged. A
// backslash only keeps the character after it from closing the string.
//
// A string is mostly read in pieces rather than character by character:
// while nothing waits in the pushed-back characters and the stream is read
// directly (see readChar), the stream buffer holds a run of the string up to
// the next delimiter or to the buffer's end; that run is appended in one go
// and the buffer advanced past it and past the delimiter it stops at. That
// delimiter closes the string unless the run ends in an odd run of
// backslashes, in which case it is kept and reading goes on. Refills and
// the end of input are read a character at a time through readChar, which
// leaves the stream failed at the end as a character read would.
std::string TokenScanner::scanQuotedToken() { return scanQuotedToken(readChar()); }

std::string TokenScanner::scanQuotedToken(int delimiter) {
    const char quote = charOf(delimiter);
    std::string token = oneChar(quote);
    bool escaped = false;
    while (true) {
        const BufferedWindow window = bufferedWindow();
        if (window.begin != window.end) {
            const std::size_t length = static_cast<std::size_t>(window.end - window.begin);
            const void* const found = std::memchr(window.begin, quote, length);
            const char* const stop = found ? static_cast<const char*>(found) : window.end;
            const std::size_t run = static_cast<std::size_t>(stop - window.begin);
            token.append(window.begin, run);
            escaped = endsEscaped(window.begin, run, escaped);
            if (stop == window.end) {
                takeBuffered(run);
            } else {
                takeBuffered(run + 1);
                if (!escaped) break;
                token += quote;
                escaped = false;
                continue;
            }
        }
        const int ch = readChar();
        if (ch == -1) error("TokenScanner found unterminated string");
        if (ch == delimiter && !escaped) break;
        escaped = ch == '\\' && !escaped;
        token += charOf(ch);
    }
    token += quote;
    return token;
}

// The longest defined operator that starts here, else the one character.
// The token grows while it still begins some operator, which leaves it one
// character past the last such beginning; it then shrinks back to a defined
// operator, giving each removed character back so the next token reads them
// again in their order.
std::string TokenScanner::scanOperator(int first) {
    std::string op = oneChar(charOf(first));
    // No operator begins with any character: nothing to read ahead.
    if (operators.isEmpty()) return op;
    while (operators.hasPrefix(op)) {
        const int ch = readChar();
        if (ch == -1) break;
        op += charOf(ch);
    }
    while (op.size() > 1 && !operators.hasWord(op)) {
        unreadChar(ascii::codeOf(op.back()));
        op.pop_back();
    }
    return op;
}

}  // namespace orvane
