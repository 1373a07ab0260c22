// An input stream whose buffer holds one byte at a time, so that every
// character the scanner reads comes from a fresh refill. Look-ahead that
// relied on the stream keeping earlier bytes in its buffer fails here.
#ifndef ORVANE_TESTS_SCANNER_ONE_BYTE_STREAM_H
#define ORVANE_TESTS_SCANNER_ONE_BYTE_STREAM_H

#include <cstddef>
#include <ios>
#include <istream>
#include <streambuf>
#include <string>
#include <utility>

namespace orvane {
namespace testing {

class OneByteBuffer : public std::streambuf {
public:
    explicit OneByteBuffer(std::string source) : text(std::move(source)) {}

    int refills() const { return refillCount; }

protected:
    int_type underflow() override {
        if (next >= text.size()) return traits_type::eof();
        slot = text[next++];
        ++refillCount;
        setg(&slot, &slot, &slot + 1);
        return traits_type::to_int_type(slot);
    }

    // Only the question "where am I" is answered, as tellg asks it.
    pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode) override {
        if (offset != 0 || direction != std::ios_base::cur) return pos_type(off_type(-1));
        return pos_type(static_cast<off_type>(next) - (egptr() - gptr()));
    }

private:
    std::string text;
    std::size_t next = 0;
    char slot = 0;
    int refillCount = 0;
};

// The buffer and the stream over it, alive together.
class OneByteStream {
public:
    explicit OneByteStream(std::string text) : buffer(std::move(text)), stream(&buffer) {}
    OneByteStream(const OneByteStream&) = delete;
    OneByteStream& operator=(const OneByteStream&) = delete;

    std::istream& get() { return stream; }
    int refills() const { return buffer.refills(); }

private:
    OneByteBuffer buffer;
    std::istream stream;
};

}  // namespace testing
}  // namespace orvane

#endif
