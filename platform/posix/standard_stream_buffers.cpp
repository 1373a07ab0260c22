/*
 * Puts the program's own stream buffers under std::cout and std::cerr, and pushes pending standard
 * output on request, at exit and before standard error is written. The buffers are kept in
 * file-level pointers, where null also means not installed yet. Standard output's buffer has to be
 * installed first, because the error buffer copies that pointer when it is made.
 */
#include "platform/posix/standard_stream_buffers.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <iostream>

#include "platform/posix/control_signals.h"

namespace orvane {

StandardErrorBuffer::StandardErrorBuffer(int fd, StandardOutputBuffer* outputBuffer)
    : descriptor(fd), output(outputBuffer) {}

StandardErrorBuffer::int_type StandardErrorBuffer::overflow(int_type character) {
    // End of file here means that there is no character to write; not_eof reports success without
    // touching the descriptor.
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
        // The caller learns how much went out: with 10 bytes asked and 4 written before the
        // failure, left is 6 and 4 is returned.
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
