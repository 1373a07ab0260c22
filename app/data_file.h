// The demo's data file, opened so that a file that is missing is told apart
// from one that is there but cannot be opened, and read so that a failed
// read is told apart from the end of the file (see read_buffer.h).
// A file stream does neither: it fails to open in the same way whatever the
// reason, and it reads as ended after a read error.
#ifndef ORVANE_APP_DATA_FILE_H
#define ORVANE_APP_DATA_FILE_H

#include <cstdio>
#include <istream>
#include <memory>
#include <streambuf>
#include <string>

namespace orvane {

class DataFile {
public:
    // Opens the file `name` for reading in text mode. A file that does not
    // exist reads as an empty one and is no failure.
    explicit DataFile(const char* name);
    ~DataFile();
    DataFile(const DataFile&) = delete;
    DataFile& operator=(const DataFile&) = delete;

    // What the scanner reads. After a failed read it reads as ended.
    std::istream& stream() { return input; }
    // 0 while nothing has failed, else the errno of the failed open or read.
    int failure() const;
    // The open file, or null when it could not be opened.
    std::FILE* openFile() const { return file; }
    // Whether there was no such file (which reads as an empty one).
    bool missing() const { return file == nullptr && openFailure == 0; }

private:
    class FileBuffer;
    // What a file that could not be opened reads as.
    class NothingToRead : public std::streambuf {};

    int openFailure = 0;
    std::FILE* const file;
    std::unique_ptr<FileBuffer> fileBuffer;
    NothingToRead nothing;
    std::istream input;
};

// The path of the current directory, or "" when the system cannot tell it
// (it was removed, or a part of the path may not be read).
std::string currentDirectory();

}  // namespace orvane

#endif
