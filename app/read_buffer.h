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
#include <streambuf>

namespace orvane {

class ReadBuffer : public std::streambuf {
public:
    // 0 while every read has succeeded, else the errno of the first that
    // failed (EIO when it left errno unset).
    int failure() const { return failureCode; }

protected:
    // The C library's block size: the size the standard library's file
    // stream buffer reads in as well.
    static constexpr std::size_t kBlockSize = BUFSIZ;

    // Reads at most `count` bytes into `destination`: how many were read,
    // 0 at the end of the input, or a negative number with errno set.
    virtual std::ptrdiff_t readBlock(char* destination, std::size_t count) = 0;

    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        if (failureCode != 0) return traits_type::eof();
        errno = 0;
        const std::ptrdiff_t count = readBlock(block, sizeof block);
        if (count <= 0) {
            if (count < 0) failureCode = errno != 0 ? errno : EIO;
            setg(block, block, block);
            return traits_type::eof();
        }
        setg(block, block, block + count);
        return traits_type::to_int_type(*gptr());
    }

private:
    int failureCode = 0;
    char block[kBlockSize];
};

}  // namespace orvane

#endif
