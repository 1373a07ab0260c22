#include "platform/posix/standard_stream_buffers.h"

#include "platform/posix/control_signals.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace orvane {

StandardOutputBuffer::StandardOutputBuffer(int fd, bool immediately)
    : descriptor(fd), immediate(immediately) {
    setp(storage, storage + kCapacity);
}

bool StandardOutputBuffer::writeAll(const char* text, std::size_t length) {
    if (failureCode != 0) return false;
    while (length > 0) {
        const ssize_t written = ::write(descriptor, text, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            failureCode = written < 0 ? errno : EIO;
            return false;
        }
        text += written;
        length -= static_cast<std::size_t>(written);
    }
    return true;
}

bool StandardOutputBuffer::push() {
    pushing = 1;
    const bool written = writeAll(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    // Failed output is dropped: it cannot be written, and keeping it would
    // only stop the buffer from taking more.
    setp(storage, storage + kCapacity);
    pushing = 0;
    return written;
}

void StandardOutputBuffer::pushFromSignalHandler() {
    if (pushing != 0) return;
    writeAll(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    // What has been written is no longer held, so that a second push does
    // not write it again. Only the start moves: the code the signal has
    // interrupted may be about to advance the put position, and still can.
    setp(pptr(), epptr());
}

void StandardOutputBuffer::writeThrough(const char* text, std::size_t length) { writeAll(text, length); }

StandardOutputBuffer::int_type StandardOutputBuffer::overflow(int_type character) {
    if (pptr() == epptr() && !push()) return traits_type::eof();
    if (!traits_type::eq_int_type(character, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(character);
        pbump(1);
    }
    if (immediate && !push()) return traits_type::eof();
    return traits_type::not_eof(character);
}

std::streamsize StandardOutputBuffer::xsputn(const char* text, std::streamsize length) {
    if (failureCode != 0) return 0;
    const std::size_t size = static_cast<std::size_t>(length);
    const std::size_t room = static_cast<std::size_t>(epptr() - pptr());
    if (size <= room) {
        std::memcpy(pptr(), text, size);
        pbump(static_cast<int>(size));
    } else {
        // Too big to add: what is held goes first, then the text itself.
        if (!push() || !writeAll(text, size)) return 0;
    }
    if (immediate && !push()) return 0;
    return length;
}

int StandardOutputBuffer::sync() {
    // A flush (every endl) pushes only on a terminal, where the line must
    // show at once; a file or a pipe gets the bytes in large blocks.
    if (immediate) return push() ? 0 : -1;
    return failureCode == 0 ? 0 : -1;
}

StandardErrorBuffer::StandardErrorBuffer(int fd, StandardOutputBuffer* outputBuffer)
    : descriptor(fd), output(outputBuffer) {}

StandardErrorBuffer::int_type StandardErrorBuffer::overflow(int_type character) {
    if (traits_type::eq_int_type(character, traits_type::eof())) return traits_type::not_eof(character);
    const char text = traits_type::to_char_type(character);
    return xsputn(&text, 1) == 1 ? character : traits_type::eof();
}

std::streamsize StandardErrorBuffer::xsputn(const char* text, std::streamsize length) {
    if (output != nullptr) output->push();
    std::size_t left = static_cast<std::size_t>(length);
    while (left > 0) {
        const ssize_t written = ::write(descriptor, text, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return length - static_cast<std::streamsize>(left);
        text += written;
        left -= static_cast<std::size_t>(written);
    }
    return length;
}

namespace {

// Made once and never destroyed: std::cout may be written to until the very
// end of the process, after every static object has gone.
StandardOutputBuffer* outputBuffer = nullptr;
StandardErrorBuffer* errorBuffer = nullptr;

void pushAtExit() {
    if (outputBuffer != nullptr) outputBuffer->push();
}

}  // namespace

void installStandardOutputBuffer() {
    if (outputBuffer != nullptr) return;
    outputBuffer = new StandardOutputBuffer(STDOUT_FILENO, ::isatty(STDOUT_FILENO) == 1);
    std::cout.rdbuf(outputBuffer);
    // A run that ends by exit() still delivers what it printed.
    std::atexit(pushAtExit);
}

void installStandardErrorBuffer() {
    if (errorBuffer != nullptr) return;
    errorBuffer = new StandardErrorBuffer(STDERR_FILENO, outputBuffer);
    std::cerr.rdbuf(errorBuffer);
}

StandardOutputBuffer* standardOutputBuffer() { return outputBuffer; }

void pushStandardOutput() {
    if (outputBuffer == nullptr) return;
    if (inSignalHandler()) {
        outputBuffer->pushFromSignalHandler();
    } else {
        outputBuffer->push();
    }
}

}  // namespace orvane
