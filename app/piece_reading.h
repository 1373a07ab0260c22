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
#ifndef ORVANE_APP_PIECE_READING_H
#define ORVANE_APP_PIECE_READING_H

#include <atomic>
#include <cstddef>
#include <exception>
#include <string>
#include <vector>

#include "app/piece_source.h"

namespace orvane {

struct PieceReading {
    // A place where a value began in a clean state, and how much of the
    // output had been written by then.
    struct Start {
        FileOffset offset;
        std::size_t outputLength;
    };

    std::vector<Start> starts;
    std::string output;
    // The clean place it stopped at (not read from), or the input's end.
    FileOffset stop = 0;
    bool reachedEnd = false;
    // The errno of a failed read, which ended the input there; else 0.
    int readFailure = 0;
    // An exception other than a value's error (memory running out): the
    // output is good up to `faultCut`, the start of the value it broke off.
    std::exception_ptr fault;
    std::size_t faultCut = 0;
};

// What a reading watches besides its piece: `giveUp` set, it stops at its
// next value's start and its result is not used; `longValues` is raised
// while its value runs more than `longValueReach` bytes past `stopAt`.
struct PieceWatch {
    const std::atomic<bool>* giveUp = nullptr;
    std::atomic<int>* longValues = nullptr;
    FileOffset longValueReach = 0;
};

// Reads the file from `start` (no value's start needs to be there) up to the
// first clean start at or after `stopAt`. `stopAt` < 0: to the end.
void readPiece(int descriptor, FileOffset start, FileOffset stopAt, const PieceWatch& watch,
               PieceReading& result);

}  // namespace orvane

#endif
