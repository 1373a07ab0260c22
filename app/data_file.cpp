#include "app/data_file.h"

#include <cerrno>
#include <cstddef>
#include <cstring>

#include "app/read_buffer.h"

#ifdef _WIN32
#include <direct.h>
#include <io.h>
#else
#include <unistd.h>
#endif

namespace orvane {

namespace {

// The file, or null; `failure` gets the reason it could not be opened, or
// stays 0 when it opened or does not exist. The C library's open sets errno,
// which a file stream's open does not promise to keep.
std::FILE* openForReading(const char* name, int& failure) {
    errno = 0;
    std::FILE* const file = std::fopen(name, "r");
    if (file == nullptr && errno != ENOENT) failure = errno != 0 ? errno : EIO;
    return file;
}

}  // namespace

// Reads the open C stream's file descriptor directly, a block at a time, as
// the standard library's file stream buffer does, so the C stream's own
// buffer is never filled. In text mode (Windows) the descriptor translates
// the line ends itself.
class DataFile::FileBuffer : public ReadBuffer {
public:
    explicit FileBuffer(std::FILE* open) : descriptor(fileDescriptor(open)) {}

protected:
    std::ptrdiff_t readBlock(char* destination, std::size_t count) override {
        while (true) {
#ifdef _WIN32
            const std::ptrdiff_t got = ::_read(descriptor, destination, static_cast<unsigned>(count));
#else
            const std::ptrdiff_t got = ::read(descriptor, destination, count);
#endif
            // A signal that arrived before anything was read is no failure.
            if (got >= 0 || errno != EINTR) return got;
        }
    }

private:
    static int fileDescriptor(std::FILE* open) {
#ifdef _WIN32
        return ::_fileno(open);
#else
        return ::fileno(open);
#endif
    }

    const int descriptor;
};

DataFile::DataFile(const char* name)
    : file(openForReading(name, openFailure)),
      fileBuffer(file != nullptr ? new FileBuffer(file) : nullptr),
      input(fileBuffer != nullptr ? static_cast<std::streambuf*>(fileBuffer.get()) : &nothing) {}

DataFile::~DataFile() {
    // The buffer leaves the C stream open; it is closed after the buffer.
    input.rdbuf(nullptr);
    fileBuffer.reset();
    if (file != nullptr) std::fclose(file);
}

int DataFile::failure() const {
    if (openFailure != 0) return openFailure;
    return fileBuffer != nullptr ? fileBuffer->failure() : 0;
}

std::string currentDirectory() {
    std::string path(256, '\0');
    while (true) {
#ifdef _WIN32
        const char* const found = ::_getcwd(&path[0], static_cast<int>(path.size()));
#else
        const char* const found = ::getcwd(&path[0], path.size());
#endif
        if (found != nullptr) {
            path.resize(std::strlen(path.c_str()));
            return path;
        }
        if (errno != ERANGE) return std::string();
        path.resize(path.size() * 2);
    }
}

}  // namespace orvane
