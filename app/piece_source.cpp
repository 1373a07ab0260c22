#include "app/piece_source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace orvane {

namespace {

// Reads at `offset`; a signal that arrived before anything was read is no
// failure.
std::ptrdiff_t readAt(int descriptor, char* destination, std::size_t count, FileOffset offset) {
#ifdef _WIN32
    static_cast<void>(descriptor);
    static_cast<void>(destination);
    static_cast<void>(count);
    static_cast<void>(offset);
    errno = ENOSYS;
    return -1;
#else
    while (true) {
        const std::ptrdiff_t got = ::pread(descriptor, destination, count, static_cast<off_t>(offset));
        if (got >= 0 || errno != EINTR) return got;
    }
#endif
}

}  // namespace

std::ptrdiff_t PieceSource::readBlock(char* destination, std::size_t count) {
    // The first block ends where one of the one-thread loop's would.
    const auto intoBlock = static_cast<std::size_t>(nextOffset % static_cast<FileOffset>(kBlockSize));
    count = std::min(count, kBlockSize - intoBlock);
    if (watchWatcher != nullptr && !fired && nextOffset > watchOffset) {
        fired = true;
        watchWatcher->passed();
    }
    blockStart = nextOffset;
    const std::ptrdiff_t got = readAt(descriptor, destination, count, nextOffset);
    if (got > 0) nextOffset += got;
    return got;
}

namespace {

// Whether a line that begins with `first` may begin a value: indented lines
// and lines that close or continue one are inside a value far more often.
bool mayBeginValue(char first) {
    switch (first) {
        case ' ':
        case '\t':
        case '\n':
        case '\r':
        case '\v':
        case '\f':
        case ']':
        case '}':
        case ',':
        case ':':
            return false;
        default:
            return true;
    }
}

}  // namespace

FileOffset guessValueStart(int descriptor, FileOffset from, FileOffset limit) {
    std::vector<char> block(std::size_t{16} * 1024);
    bool afterLineFeed = false;
    for (FileOffset at = from; at < limit;) {
        const auto wanted =
            static_cast<std::size_t>(std::min<FileOffset>(limit - at, static_cast<FileOffset>(block.size())));
        const std::ptrdiff_t got = readAt(descriptor, block.data(), wanted, at);
        if (got <= 0) return limit;
        const char* const begin = block.data();
        const char* const end = begin + got;
        if (afterLineFeed && mayBeginValue(*begin)) return at;
        // The line feeds are found by memchr: most lines are not the one.
        for (const char* lineFeed =
                 static_cast<const char*>(std::memchr(begin, '\n', static_cast<std::size_t>(got)));
             lineFeed != nullptr; lineFeed = static_cast<const char*>(std::memchr(
                                      lineFeed + 1, '\n', static_cast<std::size_t>(end - lineFeed - 1)))) {
            if (lineFeed + 1 == end) break;
            if (mayBeginValue(lineFeed[1])) return at + (lineFeed + 1 - begin);
        }
        afterLineFeed = end[-1] == '\n';
        at += got;
    }
    return limit;
}

}  // namespace orvane
