// The scanner's character layer: reading a character and giving one back.
// The token scanners call it for every character of the input, so it is
// defined here, inline, for the files that implement them; it is no part
// of the scanner's interface.
#ifndef ORVANE_SCANNER_CHARACTER_LAYER_H
#define ORVANE_SCANNER_CHARACTER_LAYER_H

#include <climits>
#include <cstddef>
#include <ios>
#include <istream>
#include <streambuf>
#include <string>

#include "scanner/ascii_classes.h"
#include "scanner/token_scanner.h"

namespace orvane {

// Look-ahead given back is served first, so no character is read from the
// stream twice. The stream's unformatted get() hands back the byte as
// 0-255, or its end-of-file value when it is exhausted or cannot be read.
//
// get() builds a sentry for every character, which costs more than the
// read itself. On a good stream that is tied to no other stream and throws
// no exceptions of its own, the sentry does nothing, so the byte is taken
// from the stream buffer directly, and the stream is given the state get()
// would leave: at the end, end of file and failure, so that tellg and
// getPosition still report -1 afterwards; when the buffer's read throws (a
// file stream does on a read error, a directory for instance), a bad and
// failed stream, the exception caught as get() catches it. Any other stream
// goes through get().
inline int TokenScanner::readChar() {
    if (!pushedBackChars.isEmpty()) return pushedBackChars.pop();
    using Traits = std::istream::traits_type;
    if (readsStreamDirectly()) return takeBufferedChar();
    const std::istream::int_type ch = input->get();
    if (Traits::eq_int_type(ch, Traits::eof())) return -1;
    return ascii::codeOf(Traits::to_char_type(ch));
}

// The next character of a stream that is read directly, taken from its
// buffer, with the stream state that get() would leave.
inline int TokenScanner::takeBufferedChar() {
    using Traits = std::istream::traits_type;
    std::istream::int_type byte;
    try {
        byte = input->rdbuf()->sbumpc();
    } catch (...) {
        input->setstate(std::ios_base::badbit | std::ios_base::failbit);
        return -1;
    }
    if (!Traits::eq_int_type(byte, Traits::eof())) return ascii::codeOf(Traits::to_char_type(byte));
    input->setstate(std::ios_base::eofbit | std::ios_base::failbit);
    return -1;
}

// True when the next character comes straight from the stream buffer: none
// is waiting in the pushed-back characters and the stream is read directly.
inline bool TokenScanner::readsStreamDirectly() const {
    return pushedBackChars.isEmpty() && input->good() && input->tie() == nullptr &&
           input->exceptions() == std::ios_base::goodbit;
}

inline void TokenScanner::unreadChar(int ch) { pushedBackChars.push(ch); }

inline bool TokenScanner::isWordCode(int ch) const {
    if (ascii::isLetter(ch) || ascii::isDigit(ch)) return true;
    if (ch < 0) return false;
    for (const char extra : extraWordChars) {
        if (ascii::codeOf(extra) == ch) return true;
    }
    return false;
}

// The stream buffer's get area, [gptr, egptr), is protected; a class
// derived from std::streambuf may name those members, and a pointer to
// them then works on any stream buffer. Nothing else of the buffer is
// touched.
class GetArea : private std::streambuf {
public:
    static char* next(std::streambuf* buffer) { return (buffer->*&GetArea::gptr)(); }
    static char* end(std::streambuf* buffer) { return (buffer->*&GetArea::egptr)(); }
    static void advance(std::streambuf* buffer, int count) { (buffer->*&GetArea::gbump)(count); }
};

// At most INT_MAX characters at a time, since the buffer is advanced by an
// int count.
inline TokenScanner::BufferedWindow TokenScanner::bufferedWindow() const {
    if (!readsStreamDirectly()) return BufferedWindow{nullptr, nullptr};
    std::streambuf* const buffer = input->rdbuf();
    const char* const begin = GetArea::next(buffer);
    const char* end = GetArea::end(buffer);
    if (end - begin > INT_MAX) end = begin + INT_MAX;
    return BufferedWindow{begin, end};
}

inline void TokenScanner::takeBuffered(std::size_t count) {
    GetArea::advance(input->rdbuf(), static_cast<int>(count));
}

// Appends characters to `token` while `accept` takes them, and returns the
// one it refused (or -1 at end of input), so the caller gives it back. A
// run that lies whole in the stream buffer is taken by findBufferedToken;
// this reads the others, which cross a refill or need the number scanner's
// states, one character at a time.
template <typename Accept>
int TokenScanner::readRun(std::string& token, Accept&& accept) {
    while (true) {
        const int ch = readChar();
        if (!accept(ch)) return ch;
        token += static_cast<char>(static_cast<unsigned char>(ch));
    }
}

}  // namespace orvane

#endif
