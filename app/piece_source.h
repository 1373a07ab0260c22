// PieceSource: what one worker reads of the data file, from an offset of
// its own on to the end of the file, through a descriptor that other
// workers read at the same time (each read names its offset, so no read
// moves a position that another depends on).
//
// It reads in blocks that lie where the one-thread loop's do (multiples of
// the block size from the file's start), so that a read that fails at some
// place of the file ends the input at the same offset for every reader, as
// it does for the one-thread loop's (see read_buffer.h).
#ifndef ORVANE_APP_PIECE_SOURCE_H
#define ORVANE_APP_PIECE_SOURCE_H

#include <cstddef>
#include <cstdint>

#include "app/read_buffer.h"

namespace orvane {

using FileOffset = std::int64_t;

class PieceSource : public ReadBuffer {
public:
    PieceSource(int file, FileOffset start) : descriptor(file), nextOffset(start), blockStart(start) {}

    // The offset of the next character a reader would take.
    FileOffset position() const { return blockStart + (gptr() - eback()); }

    // What is told when a read goes past the offset watched.
    class Watcher {
    public:
        virtual void passed() = 0;

    protected:
        ~Watcher() = default;
    };

    // Once a read goes past `offset`, `watcher` is told, once: a worker's
    // value that has run far past its piece says so this way.
    void watchPast(FileOffset offset, Watcher* watcher) {
        watchOffset = offset;
        watchWatcher = watcher;
    }
    bool watchFired() const { return fired; }

protected:
    std::ptrdiff_t readBlock(char* destination, std::size_t count) override;

private:
    const int descriptor;
    FileOffset nextOffset;
    FileOffset blockStart = 0;
    FileOffset watchOffset = -1;
    Watcher* watchWatcher = nullptr;
    bool fired = false;
};

// A guess at where a value starts at or after `from`: the start of the
// first line in [from, limit) that begins with neither whitespace nor a
// closing or separating mark, or `limit` when there is none. Reads only; a
// failed read gives `limit`.
FileOffset guessValueStart(int descriptor, FileOffset from, FileOffset limit);

}  // namespace orvane

#endif
