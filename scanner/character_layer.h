// The scanner's character layer: reading a character and giving one back.
// The token scanners call it for every character of the input, so it is
// defined here, inline, for the files that implement them; it is no part
// of the scanner's interface.
#ifndef ORVANE_SCANNER_CHARACTER_LAYER_H
#define ORVANE_SCANNER_CHARACTER_LAYER_H

#include <ios>
#include <istream>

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
    if (readsStreamDirectly()) {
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
    const std::istream::int_type ch = input->get();
    if (Traits::eq_int_type(ch, Traits::eof())) return -1;
    return ascii::codeOf(Traits::to_char_type(ch));
}

// True when the next character comes straight from the stream buffer: none
// is waiting in the pushed-back characters and the stream is read directly.
inline bool TokenScanner::readsStreamDirectly() const {
    return pushedBackChars.isEmpty() && input->good() && input->tie() == nullptr &&
           input->exceptions() == std::ios_base::goodbit;
}

inline void TokenScanner::unreadChar(int ch) { pushedBackChars.push(ch); }

}  // namespace orvane

#endif
