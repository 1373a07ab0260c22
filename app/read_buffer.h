// A stream buffer that reads its input in blocks, takes a failed read for
// the end of the input and keeps its reason.
//
// A stream that meets a read error reads as ended: to a reader it looks like
// the end of the file, and the reason is lost. Here it becomes the end of the
// input on purpose, for good, with the reason kept for the driver to report,
// while whatever was read before the failure still counts.
//
// Every read goes through underflow(): the stream buffer's own bulk read
// (xsgetn) takes what the window holds and then refills it, so there is no
// second path on which a failure could slip by.
#ifndef ORVANE_APP_READ_BUFFER_H
#define ORVANE_APP_READ_BUFFER_H

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <streambuf>

namespace orvane {

class ReadBuffer : public std::streambuf {
public:
    // 0 while every read has succeeded, else the errno of the first that
    // failed (EIO when it left errno unset).
    int failure() const { return failureCode; }

protected:
    // 256 KiB, in place of the C library's BUFSIZ (8 KiB): one system call
    // and one refill of the scanner's window for 32 of the small blocks, and
    // the fewest page faults of the sizes measured (docs/performance.md).
    static constexpr std::size_t kBlockSize = std::size_t{256} * 1024;

    // Reads at most `count` bytes into `destination`: how many were read,
    // 0 at the end of the input, or a negative number with errno set.
    virtual std::ptrdiff_t readBlock(char* destination, std::size_t count) = 0;

    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        if (failureCode != 0) return traits_type::eof();
        errno = 0;
        char* const start = block.get();
        const std::ptrdiff_t count = readBlock(start, kBlockSize);
        if (count <= 0) {
            if (count < 0) failureCode = errno != 0 ? errno : EIO;
            setg(start, start, start);
            return traits_type::eof();
        }
        setg(start, start, start + count);
        return traits_type::to_int_type(*gptr());
    }

private:
    int failureCode = 0;
    // A block of its own, so that a buffer on the stack stays small.
    std::unique_ptr<char[]> block{new char[kBlockSize]};
};

}  // namespace orvane

#endif
