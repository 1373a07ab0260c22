#include "platform/posix/standard_output_buffer.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace orvane {

namespace {

// The length of the whole lines at the start of `text`: up to and with its
// last line feed, or 0.
std::size_t wholeLinesLength(const char* text, std::size_t length) {
    while (length > 0 && text[length - 1] != '\n') --length;
    return length;
}

}  // namespace

StandardOutputBuffer::StandardOutputBuffer(int fd, bool immediately)
    : descriptor(fd), immediate(immediately) {
    // No put area: every insertion comes through overflow or xsputn, which
    // count it in `held` after its bytes are in place.
}

bool StandardOutputBuffer::writeAll(const char* text, std::size_t length) {
    if (failureCode.load() != 0) return false;
    while (length > 0) {
        const ssize_t written = ::write(descriptor, text, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            failureCode.store(written < 0 ? errno : EIO);
            return false;
        }
        text += written;
        length -= static_cast<std::size_t>(written);
    }
    return true;
}

bool StandardOutputBuffer::send(const char* text, std::size_t length) {
    while (length > 0) {
        if (failureCode.load() != 0) return false;
        // An ending that gave the line up has the output now.
        if (owner.load() != pushing) return false;
        if (lineEndRoutine.load() != nullptr) {
            // The ending waits for the line under way: the whole lines given
            // go out, and what follows the last of them has not begun to.
            const std::size_t whole = wholeLinesLength(text, length);
            if (whole == 0 && !lineOpen.load()) return true;
            if (whole > 0) length = whole;
        }
        const ssize_t written = ::write(descriptor, text, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            failureCode.store(written < 0 ? errno : EIO);
            return false;
        }
        lineOpen.store(text[written - 1] != '\n');
        text += written;
        length -= static_cast<std::size_t>(written);
    }
    return true;
}

bool StandardOutputBuffer::lineEndReachedForEnding() const {
    return lineEndRoutine.load() != nullptr && (!lineOpen.load() || failureCode.load() != 0);
}

bool StandardOutputBuffer::pushWith(const char* text, std::size_t length) {
    int expected = nobody;
    if (!owner.compare_exchange_strong(expected, pushing)) return false;
    bool written = send(storage, held.load());
    if (written && length > 0 && !lineEndReachedForEnding()) written = send(text, length);
    // Failed output is dropped: it cannot be written, and keeping it would
    // only stop the buffer from taking more.
    held.store(0);
    if (!lineEndReachedForEnding()) {
        expected = pushing;
        owner.compare_exchange_strong(expected, nobody);
        return written;
    }
    // The line's end the ending waited for has gone out: what the program
    // gives from now on is dropped.
    owner.store(ending);
    const LineEndRoutine routine = lineEndRoutine.exchange(nullptr);
    if (routine != nullptr) routine();
    return false;
}

bool StandardOutputBuffer::push() { return pushWith(nullptr, 0); }

bool StandardOutputBuffer::takeForEnding() {
    int expected = nobody;
    if (!owner.compare_exchange_strong(expected, ending)) return expected == ending;
    if (lineOpen.load() && wholeLinesLength(storage, held.load()) == 0) {
        // The line under way has its end still to come.
        owner.store(nobody);
        return false;
    }
    return true;
}

void StandardOutputBuffer::endAtLineEnd(LineEndRoutine routine) { lineEndRoutine.store(routine); }

void StandardOutputBuffer::abandonLine() {
    // What a push under way holds is its own, half written: not written
    // again.
    if (owner.exchange(ending) == pushing) endingWritten.store(true);
}

void StandardOutputBuffer::pushFromSignalHandler() {
    int expected = nobody;
    if (!owner.compare_exchange_strong(expected, ending) && expected != ending) return;
    if (endingWritten.exchange(true)) return;
    writeAll(storage, wholeLinesLength(storage, held.load()));
}

void StandardOutputBuffer::writeThrough(const char* text, std::size_t length) { writeAll(text, length); }

StandardOutputBuffer::int_type StandardOutputBuffer::overflow(int_type character) {
    if (traits_type::eq_int_type(character, traits_type::eof())) return traits_type::not_eof(character);
    if (failureCode.load(std::memory_order_relaxed) != 0) return traits_type::eof();
    if (held.load(std::memory_order_relaxed) == kCapacity && !push()) return traits_type::eof();
    const std::size_t count = held.load(std::memory_order_relaxed);
    storage[count] = traits_type::to_char_type(character);
    held.store(count + 1, std::memory_order_release);
    return pushIfDue() ? character : traits_type::eof();
}

std::streamsize StandardOutputBuffer::xsputn(const char* text, std::streamsize length) {
    if (failureCode.load(std::memory_order_relaxed) != 0) return 0;
    const std::size_t size = static_cast<std::size_t>(length);
    const std::size_t count = held.load(std::memory_order_relaxed);
    if (size <= kCapacity - count) {
        std::memcpy(storage + count, text, size);
        held.store(count + size, std::memory_order_release);
        return pushIfDue() ? length : 0;
    }
    // Too big to add: what is held goes first, then the text itself.
    return pushWith(text, size) ? length : 0;
}

int StandardOutputBuffer::sync() {
    // A flush (every endl) pushes only on a terminal, where the line must
    // show at once; a file or a pipe gets the bytes in large blocks.
    if (failureCode.load(std::memory_order_relaxed) != 0) return -1;
    return pushIfDue() ? 0 : -1;
}

}  // namespace orvane
