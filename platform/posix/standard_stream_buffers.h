// The stream buffers under std::cout and std::cerr on a POSIX system.
//
// Standard output goes through a StandardOutputBuffer (standard_output_buffer.h).
// Standard error is unbuffered, and before it writes it pushes what standard
// output holds, so that the two keep their order when they share a file.
#ifndef ORVANE_PLATFORM_POSIX_STANDARD_STREAM_BUFFERS_H
#define ORVANE_PLATFORM_POSIX_STANDARD_STREAM_BUFFERS_H

#include <streambuf>

#include "platform/posix/standard_output_buffer.h"

namespace orvane {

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
