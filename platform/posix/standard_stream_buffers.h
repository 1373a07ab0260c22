// The stream buffers under std::cout and std::cerr on a POSIX system.
//
// Standard output is written in large blocks when it goes to a file or a
// pipe, so that a program that ends every line with endl does not pay for a
// system call per line; on a terminal every insertion shows at once.
// Standard error is unbuffered, and before it writes it pushes what standard
// output holds, so that the two keep their order when they share a file.
//
// A failed write is remembered (its errno), later output is dropped, and the
// stream goes bad, so that the run can say at its end that its output did
// not arrive.
#ifndef ORVANE_PLATFORM_POSIX_STANDARD_STREAM_BUFFERS_H
#define ORVANE_PLATFORM_POSIX_STANDARD_STREAM_BUFFERS_H

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <streambuf>

namespace orvane {

class StandardOutputBuffer : public std::streambuf {
public:
    // immediate: push after every insertion (for a terminal).
    StandardOutputBuffer(int descriptor, bool immediate);
    StandardOutputBuffer(const StandardOutputBuffer&) = delete;
    StandardOutputBuffer& operator=(const StandardOutputBuffer&) = delete;

    // Writes what the buffer holds. False once any write has failed.
    bool push();
    // The same inside a signal handler: only write(2), and nothing when the
    // handler has interrupted a push.
    void pushFromSignalHandler();
    // Writes `text` straight to the descriptor, after what the buffer holds
    // (which the caller has pushed). Async-signal-safe.
    void writeThrough(const char* text, std::size_t length);
    // 0 while every write has succeeded, else the errno of the first failure.
    std::uint32_t failure() const { return static_cast<std::uint32_t>(failureCode); }

protected:
    int_type overflow(int_type character) override;
    std::streamsize xsputn(const char* text, std::streamsize length) override;
    int sync() override;

private:
    static constexpr std::size_t kCapacity = std::size_t{1} << 16;

    bool writeAll(const char* text, std::size_t length);

    const int descriptor;
    const bool immediate;
    volatile std::sig_atomic_t pushing = 0;
    volatile std::sig_atomic_t failureCode = 0;
    char storage[kCapacity];
};

class StandardErrorBuffer : public std::streambuf {
public:
    StandardErrorBuffer(int descriptor, StandardOutputBuffer* output);

protected:
    int_type overflow(int_type character) override;
    std::streamsize xsputn(const char* text, std::streamsize length) override;

private:
    const int descriptor;
    StandardOutputBuffer* const output;
};

// Puts a StandardOutputBuffer under std::cout (once; it lives until the
// process ends), pushing immediately when standard output is a terminal.
void installStandardOutputBuffer();
// Puts a StandardErrorBuffer under std::cerr (once).
void installStandardErrorBuffer();
// The buffer under std::cout, or null before installStandardOutputBuffer.
StandardOutputBuffer* standardOutputBuffer();
// Pushes what std::cout's buffer holds, if it has one; inside the signal
// handler of control_signals.h, in the way that is safe there.
void pushStandardOutput();

}  // namespace orvane

#endif
