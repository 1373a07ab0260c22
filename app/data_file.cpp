#include "app/data_file.h"

#include <ext/stdio_filebuf.h>

#include <cerrno>

#include "app/read_failure_recorder.h"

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

// The standard library's file stream buffer on the open C stream: it reads
// the file as a file stream does, with the same buffer and system calls.
class DataFile::FileBuffer : public ReadFailureRecorder<__gnu_cxx::stdio_filebuf<char>> {
public:
    explicit FileBuffer(std::FILE* open) : ReadFailureRecorder(open, std::ios_base::in) {}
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

}  // namespace orvane
