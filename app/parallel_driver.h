// The driver's loop over the data file by several workers at once, with the
// output of the one-thread loop (demo_driver.h), byte for byte.
//
// The file is cut into pieces. A worker reads a piece from a guessed value
// start (just after a line feed) as the one-thread loop reads the file, into
// an output of its own, noting every place where it began a value with its
// scanner in a clean state (piece_reading.h); it goes on past the piece's
// end up to the first such place at or after the next piece's guess. The
// main thread takes the pieces in file order: the first piece is read from
// the file's start, so its reading is the true one; each next piece's
// output is used from the place where the true reading stopped, if the
// piece noted it, for from there the two readings go on alike. A piece that
// did not note it is read again from there, by the main thread. So a wrong
// guess costs one piece's reading, and the output is the one-thread loop's
// whatever the input.
//
// Pieces are read at most twice the workers ahead of the one being written
// (of those that a value is guessed to start in), so memory stays within
// the workers' pieces, their outputs and the largest value. While a
// worker's value runs far past its piece, no worker starts another, and if
// it is the true reading's, the readings of the pieces after it stop: a
// file of one large value costs little more than the one-thread loop's
// reading of it.
//
// The Windows program reads with one thread: its data file is read in text
// mode, where the bytes the scanner sees are not those at the file's
// offsets (line ends are translated, and a Ctrl+Z ends the file).
#ifndef ORVANE_APP_PARALLEL_DRIVER_H
#define ORVANE_APP_PARALLEL_DRIVER_H

#include <cstdio>

#include "app/piece_source.h"

namespace orvane {

struct PiecePlan {
    FileOffset pieceSize = 0;
    int workers = 0;
};

// Whether the data file, open as `file`, is to be read by workers, and how:
// a regular file of at least two pieces, in a process that may run on more
// than one CPU. Otherwise the one-thread loop reads it.
bool planPieces(std::FILE* file, PiecePlan& plan);

// The driver's loop by plan.workers workers over the open file `file` from
// its start, with pieces of plan.pieceSize bytes (any size of at least one byte
// gives the same output); then the empty line and the closing line.
// `failure` gets the errno of a failed read (which ended the input there,
// as in the one-thread loop), or 0. False, having written nothing, when no
// worker could be started.
bool printEveryValueInPieces(std::FILE* file, const PiecePlan& plan, int& failure);

}  // namespace orvane

#endif
