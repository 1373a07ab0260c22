// An input stream whose buffer is refilled a few bytes at a time, so that
// tokens straddle the end of the buffer at every offset. Whatever the scanner
// finds inside the buffer in one go must come out the same as what it reads
// across refills. Each window is a heap block of exactly its own size, with
// nothing after it, so that under AddressSanitizer a reader that looks past
// the window's end fails (a string's NUL would hide a look one byte too far).
#ifndef ORVANE_TESTKIT_CHUNKED_STREAM_H
#define ORVANE_TESTKIT_CHUNKED_STREAM_H

#include <algorithm>
#include <cstddef>
#include <ios>
#include <istream>
#include <memory>
#include <streambuf>
#include <string>
#include <utility>

namespace orvane {
namespace testing {

class ChunkedBuffer : public std::streambuf {
public:
    ChunkedBuffer(std::string source, std::size_t chunkSize) : text(std::move(source)), chunk(chunkSize) {}

protected:
    int_type underflow() override {
        if (next >= text.size()) return traits_type::eof();
        const std::size_t size = std::min(chunk, text.size() - next);
        window.reset(new char[size]);
        text.copy(window.get(), size, next);
        next += size;
        setg(window.get(), window.get(), window.get() + size);
        return traits_type::to_int_type(window[0]);
    }

    // Only the question "where am I" is answered, as tellg asks it.
    pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode) override {
        if (offset != 0 || direction != std::ios_base::cur) return pos_type(off_type(-1));
        return pos_type(static_cast<off_type>(next) - (egptr() - gptr()));
    }

private:
    std::string text;
    std::size_t chunk;
    std::size_t next = 0;
    std::unique_ptr<char[]> window;
};

class ChunkedStream {
public:
    ChunkedStream(std::string text, std::size_t chunkSize)
        : buffer(std::move(text), chunkSize), stream(&buffer) {}
    ChunkedStream(const ChunkedStream&) = delete;
    ChunkedStream& operator=(const ChunkedStream&) = delete;

    std::istream& get() { return stream; }

private:
    ChunkedBuffer buffer;
    std::istream stream;
};

}  // namespace testing
}  // namespace orvane

#endif
