// The scanner's character source: the one reader every token scanner reads
// through. It serves the characters given back first (the scanner's
// look-ahead store, codes 0-255 or -1 for end of input), then the stream.
//
// A character may be looked at (peek) before it is taken. Every character
// looked at is afterwards either taken as part of a token or held, taken
// from the stream and put into the look-ahead store (holdNext), as the
// character a token's scanner reads one too far. So the stream's position and
// state after a token are those of reading it one character at a time.
//
// The stream is read in one of two ways, and nothing above this reader knows
// which:
// - plainly: one character at a time through the stream's get(), which
//   builds a sentry per character (flushing a tied stream), reports the end
//   and read errors in the stream's state and calls the stream buffer's
//   refill. A character looked at is read at once and held.
// - from the stream buffer's window: on a good stream that is tied to
//   nothing and throws no exceptions of its own, get()'s sentry does
//   nothing, so the characters the buffer holds are taken in place, and runs
//   of them (blanks, digits, word characters, a string up to its quote) are
//   found with pointer arithmetic and copied into a token in one piece. When
//   the window runs out, one character goes through get(), which refills the
//   buffer and handles the end of input and read errors just as it does for
//   the plain way; the window is then taken up again after the refill, so a
//   token spills across a refill without the scanners noticing.
// Building with ORVANE_SCANNER_PLAIN_READS set forces the plain way.
//
// A reader lives for one token: what it took from the window is handed back
// to the stream buffer when it is destroyed, before anyone else can look at
// the stream. Within a run of reads (TokenScanner::TokenRun) the window is
// kept in the scanner from one token to the next instead, and the character
// a token reads one too far stays where it stands in the window, marked as
// held; the run's end hands the window back and puts that character into the
// look-ahead store, which leaves the stream and the scanner as plain reads
// would.
#ifndef ORVANE_SCANNER_CHARACTER_SOURCE_H
#define ORVANE_SCANNER_CHARACTER_SOURCE_H

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ios>
#include <istream>
#include <streambuf>
#include <string>
#include <type_traits>

#include "orvane/collections/stack.h"
#include "orvane/scanner/token_scanner.h"
#include "orvane/support/internal/assertions.h"
#include "orvane/support/internal/byte_tricks.h"
#include "orvane/support/internal/out_of_line.h"
#include "scanner/ascii_classes.h"

namespace orvane {
inline namespace ORVANE_SCANNER_BUILD {

namespace window {

// The stream buffer's get area, [gptr, egptr), is protected, and the public
// interface hands it out one character at a time (sgetc, sbumpc): that costs
// the whole demo about a tenth of its time on records and nested data, and
// gives no way to find a closing quote with memchr or copy a run in one
// piece. A class derived from std::streambuf may name those members, and a
// pointer to them then works on any stream buffer. This is the only place
// that reaches into a stream buffer; nothing else of it is touched.
class GetArea : private std::streambuf {
public:
    static const char* next(std::streambuf* buffer) { return (buffer->*&GetArea::gptr)(); }
    static const char* end(std::streambuf* buffer) { return (buffer->*&GetArea::egptr)(); }
    static void advance(std::streambuf* buffer, std::ptrdiff_t count) {
        (buffer->*&GetArea::gbump)(static_cast<int>(count));
    }
};

// The stream buffer whose window may be read in place: on a good stream that
// is tied to nothing and throws no exceptions of its own (get()'s sentry
// then does nothing); null when the stream is to be read plainly.
inline std::streambuf* bufferReadInPlace(std::istream& input) {
#if ORVANE_SCANNER_PLAIN_READS
    static_cast<void>(input);
    return nullptr;
#else
    if (!input.good() || input.tie() != nullptr || input.exceptions() != std::ios_base::goodbit)
        return nullptr;
    return input.rdbuf();
#endif
}

// Hands the characters [start, next) that were taken from the window back
// to the stream buffer as read. The buffer is advanced by an int count, so
// in steps of at most INT_MAX characters.
inline void handBack(std::streambuf* buffer, const char* start, const char* next) {
    ORVANE_ASSERT(start <= next);
    while (next - start > INT_MAX) {
        GetArea::advance(buffer, INT_MAX);
        start += INT_MAX;
    }
    if (next != start) GetArea::advance(buffer, next - start);
}

// A run of spaces, from its second one, sixteen at a time: out of the way
// of the lone blanks between tokens.
ORVANE_OUT_OF_LINE inline const char* skipSpaceRun(const char* start, const char* end) {
    return bytes::skipByteRun(start, end, ' ');
}

// The first character at or after `start` that is no blank, or `end`.
// Indentation comes in long runs of spaces, which are passed by the run
// once a blank is followed by a space; a lone blank between tokens costs no
// more than a test.
inline const char* skipBlanks(const char* start, const char* end) {
    while (start != end && ascii::isWhitespace(ascii::codeOf(*start))) {
        ++start;
        if (start != end && *start == ' ') start = skipSpaceRun(start, end);
    }
    return start;
}

// The characters [from, to) of the window, which ends at `end`, as a
// string; only the window's characters are read.
inline std::string runText(const char* from, const char* to, const char* end) {
    return bytes::stringOfText(from, static_cast<std::size_t>(to - from),
                               static_cast<std::size_t>(end - from));
}

}  // namespace window

class CharacterSource {
public:
    using KeptWindow = TokenScanner::KeptWindow;

    // Reads `stream` after the characters of `heldBack`, from the window
    // that a run keeps in `kept`, if any.
    CharacterSource(std::istream& stream, Stack<int>& heldBack, KeptWindow& kept)
        : input(stream),
          held(heldBack),
          keptWindow(kept),
          buffer(kept.buffer),
          start(kept.start),
          next(kept.next),
          end(kept.end) {
        // The character held in the window is this token's first.
        kept.lookAheadHeld = false;
    }
    ~CharacterSource() {
        if (keptWindow.kept) {
            keptWindow.buffer = buffer;
            keptWindow.start = start;
            keptWindow.next = next;
            keptWindow.end = end;
        } else {
            handBackWindow();
        }
    }
    CharacterSource(const CharacterSource&) = delete;
    CharacterSource& operator=(const CharacterSource&) = delete;

    // The next character, not taken.
    int peek() {
        if (!held.isEmpty()) return held.peek();
        if (next != end) return ascii::codeOf(*next);
        return peekOutsideWindow();
    }

    // Takes the next character.
    int take() {
        if (!held.isEmpty()) return held.pop();
        if (next != end) return ascii::codeOf(*next++);
        return takeOutsideWindow();
    }

    // Gives a character back: it is the next one taken.
    void giveBack(int ch) {
        ORVANE_ASSERT(ch >= -1 && ch <= 255);
        held.push(ch);
    }

    // The character after a token, read one too far and given back. Within
    // a run, one in the window stays there, marked as held.
    void holdNext() {
        if (!held.isEmpty()) return;
        if (keptWindow.kept && next != end) {
            keptWindow.lookAheadHeld = true;
            return;
        }
        held.push(take());
    }

    // A quick look at where the next token starts, for a token of one
    // character: the character given back last, or the first character of
    // the window, passing the blanks there when `blanksSkipped`. It is looked
    // at, not taken. -1 when that takes more than a look (a blank given
    // back, the window running out, the end of input), which leaves it to
    // peek and skipBlanks.
    int lookAtTokenStart(bool blanksSkipped) {
        if (!held.isEmpty()) {
            const int ch = held.peek();
            return blanksSkipped && ascii::isWhitespace(ch) ? -1 : ch;
        }
        if (next == end && !takeUpWindow()) return -1;
        if (blanksSkipped) next = window::skipBlanks(next, end);
        return next != end ? ascii::codeOf(*next) : -1;
    }

    // Passes whitespace and returns the first other character, looked at,
    // not taken; each character passed goes to `keep`, as in passRun. The
    // end of input given back by the last token is passed too, and not
    // given back again: the next character comes from the stream, which may
    // have grown since.
    template <typename Keep>
    int skipBlanks(Keep&& keep) {
        if (!held.isEmpty() && held.peek() == -1) static_cast<void>(held.pop());
        return passRun(ascii::isWhitespace, window::skipBlanks, keep);
    }

    // The next character and the characters of `inClass` after it, as one
    // string; the first character outside the class (end of input included)
    // is looked at, not taken.
    template <typename InClass>
    std::string takeFirstAndRunWhile(InClass inClass) {
        return takeFirstAndRun(inClass, [&inClass](const char* from, const char* to) {
            while (from != to && inClass(ascii::codeOf(*from))) ++from;
            return from;
        });
    }

    // takeFirstAndRunWhile for decimal digits; appendDigits appends them.
    std::string takeFirstAndDigits() { return takeFirstAndRun(ascii::isDigit, bytes::skipDigits); }
    void appendDigits(std::string& token) {
        static_cast<void>(passRun(ascii::isDigit, bytes::skipDigits, Append{token}));
    }

    // The next character and every one after it up to and including the
    // next `delimiter`, as one string; when the input ends first, the string
    // ends without it (the end is looked at, not taken).
    std::string takeFirstAndRunThrough(char delimiter) {
        const bool inWindow = held.isEmpty() && (next != end || takeUpWindow());
        const char* const found = inWindow ? bytes::findByte(next + 1, end, delimiter) : end;
        std::string token = found != end ? window::runText(next, found + 1, end) : std::string();
        if (found != end) {
            next = found + 1;
        } else if (inWindow) {
            spillWindowRunThrough(token, delimiter);
        } else {
            spillRunThrough(token, delimiter);
        }
        return token;
    }

    // Appends every character up to and including the next `delimiter` to
    // `token`; false when the input ends first (looked at, not taken).
    bool appendRunThrough(std::string& token, char delimiter) {
        if (passRun(NotChar{ascii::codeOf(delimiter)}, FindChar{delimiter}, Append{token}) == -1)
            return false;
        token += ascii::charOf(take());
        return true;
    }

private:
    struct NotChar {
        int code;
        bool operator()(int ch) const { return ch != code && ch != -1; }
    };
    struct FindChar {
        char delimiter;
        const char* operator()(const char* from, const char* to) const {
            return bytes::findByte(from, to, delimiter);
        }
    };
    struct Append {
        std::string& token;
        void operator()(const char* run, std::size_t length) const { token.append(run, length); }
        void operator()(int ch) const { token += ascii::charOf(ch); }
    };

    // A token that lies whole in the window is built with one construction.
    // One string is returned on every path, so that it is built in place.
    template <typename InClass, typename RunEnd>
    std::string takeFirstAndRun(InClass&& inClass, RunEnd&& runEnd) {
        const bool inWindow = held.isEmpty() && (next != end || takeUpWindow());
        const char* const from = next;
        const char* const stop = inWindow ? runEnd(from + 1, end) : end;
        const bool whole = stop != end;
        if (whole) next = stop;
        std::string token = whole ? window::runText(from, stop, end) : std::string();
        if (!whole) spillRun(token, inClass, runEnd);
        return token;
    }

    // A token that starts among the characters given back, or runs into the
    // end of the window: read on across the refill.
    template <typename InClass, typename RunEnd>
    ORVANE_OUT_OF_LINE void spillRun(std::string& token, InClass& inClass, RunEnd& runEnd) {
        token += ascii::charOf(take());
        static_cast<void>(passRun(inClass, runEnd, Append{token}));
    }
    // The rest of the window, searched already, holds no delimiter: it goes
    // into the token whole, and the search goes on after the refill.
    ORVANE_OUT_OF_LINE void spillWindowRunThrough(std::string& token, char delimiter) {
        token.assign(next, end);
        next = end;
        static_cast<void>(appendRunThrough(token, delimiter));
    }
    ORVANE_OUT_OF_LINE void spillRunThrough(std::string& token, char delimiter) {
        token += ascii::charOf(take());
        static_cast<void>(appendRunThrough(token, delimiter));
    }

    // Passes the characters of `inClass`, each handed to `keep` (as a code
    // one at a time, or as runs of the window), and stops at the first one
    // outside the class, which is looked at, not taken, and returned.
    // `runEnd(start, end)` finds where the class ends inside the window.
    template <typename InClass, typename RunEnd, typename Keep>
    int passRun(InClass&& inClass, RunEnd&& runEnd, Keep&& keep) {
        while (true) {
            if (held.isEmpty() && (next != end || takeUpWindow())) {
                const char* const stop = runEnd(next, end);
                keepRun(keep, next, stop);
                next = stop;
                if (stop != end) return ascii::codeOf(*stop);
                continue;
            }
            const int ch = held.isEmpty() ? peekOutsideWindow() : held.peek();
            if (!inClass(ch)) return ch;
            keepCode(keep, held.pop());
        }
    }

    template <typename Keep>
    static void keepRun(Keep& keep, const char* from, const char* to) {
        if constexpr (std::is_invocable_v<Keep&, const char*, std::size_t>) {
            if (to != from) keep(from, static_cast<std::size_t>(to - from));
        }
    }
    template <typename Keep>
    static void keepCode(Keep& keep, int ch) {
        if constexpr (std::is_invocable_v<Keep&, int>) keep(ch);
    }

    // The ways of peek and take for a character that is held, that starts a
    // fresh window, or that is read plainly; kept out of the token scanners'
    // way.
    ORVANE_OUT_OF_LINE int peekOutsideWindow() {
        if (held.isEmpty()) {
            if (takeUpWindow()) return ascii::codeOf(*next);
            held.push(readPlainly());
        }
        return held.peek();
    }
    ORVANE_OUT_OF_LINE int takeOutsideWindow() {
        if (!held.isEmpty()) return held.pop();
        if (takeUpWindow()) return ascii::codeOf(*next++);
        return readPlainly();
    }

    // One character through the stream's get(): its byte value 0-255, or -1
    // when the stream is at its end or cannot be read.
    int readPlainly() {
        using Traits = std::istream::traits_type;
        const std::istream::int_type ch = input.get();
        if (Traits::eq_int_type(ch, Traits::eof())) return -1;
        return ascii::codeOf(Traits::to_char_type(ch));
    }

    // Hands back what was taken of the window, then takes up the stream
    // buffer's window afresh; false when it is empty or the stream is to be
    // read plainly.
    bool takeUpWindow() {
        handBackWindow();
        std::streambuf* const readInPlace = window::bufferReadInPlace(input);
        if (readInPlace == nullptr) return false;
        buffer = readInPlace;
        start = next = window::GetArea::next(buffer);
        end = window::GetArea::end(buffer);
        return next != end;
    }

    void handBackWindow() {
        ORVANE_ASSERT(start <= next && next <= end);
        if (next == start) return;
        window::handBack(buffer, start, next);
        start = next;
    }

    std::istream& input;
    Stack<int>& held;
    KeptWindow& keptWindow;
    // The window: [start, end) of the buffer's get area as last taken up, of
    // which [start, next) is taken and not yet handed back.
    std::streambuf* buffer = nullptr;
    const char* start = nullptr;
    const char* next = nullptr;
    const char* end = nullptr;
};

}  // namespace ORVANE_SCANNER_BUILD
}  // namespace orvane

#endif
