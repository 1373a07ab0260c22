// One piece of the data file, read by a worker as the one-thread loop reads
// the whole file: each value parsed, printed and freed, or its error message
// written, into the piece's own output.
//
// A piece's reading starts at an offset that is a value's start only by a
// guess. So that another reading can tell where the two agree, it notes
// every place where it began a value with its scanner in a clean state (no
// token pushed back, the whitespace before the value passed): from such a
// place, two readings of the same file go on alike, byte for byte, whatever
// came before it. It stops at the first such place at or after `stopAt`, or
// at the end of the input.
//
// The output and the places noted are handed on in segments of 64 KiB as
// the reading goes, so that a reading known to be the true one can be
// written while it goes on. A segment may end inside a line: the main thread
// writes the next one right after it, and a control signal waits for the
// line under way to end (platform/posix/control_signals.h).
#ifndef ORVANE_APP_PIECE_READING_H
#define ORVANE_APP_PIECE_READING_H

#include <atomic>
#include <cstddef>
#include <exception>
#include <string>
#include <vector>

#include "app/piece_source.h"

namespace orvane {

struct PieceSegment {
    // A place where a value began in a clean state, and how much of this
    // segment's output had been written by then.
    struct Start {
        FileOffset offset;
        std::size_t outputLength;
    };

    static constexpr std::size_t kOutputBytes = std::size_t{64} * 1024;

    std::vector<Start> starts;
    std::string output;
};

// Where a segment goes; take() moves it out.
class SegmentSink {
public:
    virtual void take(PieceSegment& segment) = 0;

protected:
    ~SegmentSink() = default;
};

// How a reading ended.
struct PieceEnd {
    // The clean place it stopped at (not read from), or the input's end.
    FileOffset stop = 0;
    bool reachedEnd = false;
    // The errno of a failed read, which ended the input there; else 0.
    int readFailure = 0;
    // An exception other than a value's error (memory running out), which
    // broke the reading off after the output handed on.
    std::exception_ptr fault;
};

// What is told of a reading's value that runs far past its piece: when it
// has run `reach` bytes past the place the reading is to stop at, and when
// it has ended.
class LongValueWatcher : public PieceSource::Watcher {
public:
    virtual void ended() = 0;

protected:
    ~LongValueWatcher() = default;
};

// What a reading watches besides its piece: `giveUp` set, it stops at its
// next value's start and its result is not used.
struct PieceWatch {
    const std::atomic<bool>* giveUp = nullptr;
    LongValueWatcher* longValue = nullptr;
    FileOffset longValueReach = 0;
};

// Reads the file from `start` (no value's start needs to be there) up to the
// first clean start at or after `stopAt`; `stopAt` < 0: to the end. Every
// segment goes to `sink`, the last one (perhaps empty) before it returns.
PieceEnd readPiece(int descriptor, FileOffset start, FileOffset stopAt, const PieceWatch& watch,
                   SegmentSink& sink);

}  // namespace orvane

#endif
