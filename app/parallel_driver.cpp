#include "app/parallel_driver.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <iostream>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "app/piece_reading.h"

#ifndef _WIN32
#include <sys/stat.h>

#include <pthread.h>
#include <csignal>
#endif
#if defined(__linux__)
#include <sched.h>
#endif

namespace orvane {

namespace {

constexpr FileOffset kPieceSize = FileOffset{1} << 20;
constexpr int kMostWorkers = 16;
// A value that runs this far past the place its piece's reading stops at
// holds the other workers back until it ends: most likely it is one large
// value, and pieces read inside it would be of no use.
constexpr FileOffset kLongValueReach = FileOffset{64} << 10;

// How many CPUs the process may run on: its affinity mask where the system
// tells it.
int usableProcessors() {
#if defined(__linux__)
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) return CPU_COUNT(&allowed);
#endif
    return static_cast<int>(std::thread::hardware_concurrency());
}

FileOffset sizeOfRegularFile(int descriptor) {
#ifdef _WIN32
    static_cast<void>(descriptor);
    return -1;
#else
    struct stat status {};
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) return -1;
    return static_cast<FileOffset>(status.st_size);
#endif
}

int descriptorOf(std::FILE* file) {
#ifdef _WIN32
    static_cast<void>(file);
    return -1;
#else
    return file != nullptr ? fileno(file) : -1;
#endif
}

// The control signals are the main thread's alone, as in the one-thread
// loop: workers are started with them blocked, so that a signal's handler
// always interrupts the thread that writes the output, which is the one
// that finishes the line under way before the run ends (and the alarm that
// bounds that wait is the main thread's too).
class ControlSignalsBlocked {
public:
    ControlSignalsBlocked();
    ~ControlSignalsBlocked();
    ControlSignalsBlocked(const ControlSignalsBlocked&) = delete;
    ControlSignalsBlocked& operator=(const ControlSignalsBlocked&) = delete;

#ifndef _WIN32
private:
    sigset_t previous{};
#endif
};

#ifdef _WIN32
ControlSignalsBlocked::ControlSignalsBlocked() = default;
ControlSignalsBlocked::~ControlSignalsBlocked() = default;
#else
ControlSignalsBlocked::ControlSignalsBlocked() {
    sigset_t blocked;
    sigemptyset(&blocked);
    for (const int signalNumber : {SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGPIPE, SIGALRM})
        sigaddset(&blocked, signalNumber);
    pthread_sigmask(SIG_BLOCK, &blocked, &previous);
}

ControlSignalsBlocked::~ControlSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &previous, nullptr); }
#endif

// A piece as its worker hands it on: the segments not yet taken by the main
// thread, and how its reading ended once it has.
struct Piece {
    std::vector<PieceSegment> segments;
    PieceEnd end;
    bool done = false;
    std::atomic<bool> giveUp{false};
    // Taking room in the window.
    bool counted = false;
    // Its reading is the true one, from a place the main thread found in it
    // (or the file's start).
    bool matched = false;
    // Its reading is in a value that has run far past its piece.
    bool inLongValue = false;
};

// The main thread's own reading of a piece, from a place the true reading
// reached: its output is all used, and written as it comes.
class WrittenAtOnce final : public SegmentSink {
public:
    void take(PieceSegment& segment) override { writeOutput(segment.output, 0); }

    static void writeOutput(const std::string& output, std::size_t from) {
        if (output.size() > from)
            std::cout.write(output.data() + from, static_cast<std::streamsize>(output.size() - from));
    }
};

class PieceRun {
public:
    PieceRun(int file, FileOffset fileSize, const PiecePlan& plan)
        : descriptor(file),
          size(fileSize),
          pieceSize(std::max<FileOffset>(plan.pieceSize, 1)),
          window(2 * static_cast<std::size_t>(plan.workers)) {
        const FileOffset count = std::max<FileOffset>((fileSize + pieceSize - 1) / pieceSize, 1);
        pieces = std::vector<Piece>(static_cast<std::size_t>(count));
        guesses = std::vector<std::atomic<FileOffset>>(static_cast<std::size_t>(count));
        for (std::atomic<FileOffset>& guess : guesses) guess = kNotGuessed;
        guesses[0] = 0;
        pieces[0].matched = true;
        const ControlSignalsBlocked blocked;
        try {
            for (int i = 0; i < plan.workers; ++i) workers.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            // Fewer workers than planned; none at all leaves the run to the
            // one-thread loop.
        }
    }

    ~PieceRun() {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
            for (Piece& piece : pieces) piece.giveUp = true;
        }
        workersWake.notify_all();
        for (std::thread& worker : workers) worker.join();
    }

    PieceRun(const PieceRun&) = delete;
    PieceRun& operator=(const PieceRun&) = delete;

    bool hasWorkers() const { return !workers.empty(); }

    // The main thread's part: the pieces in file order, each one's output
    // from where the true reading got to, written as its worker hands it on.
    int writeInOrder() {
        FileOffset truth = 0;
        bool atFileStart = true;
        std::size_t current = 0;
        while (true) {
            if (!atFileStart) current = pieceHolding(truth, current);
            PieceEnd end;
            if (!writeFromTruth(current, truth, atFileStart, end)) {
                // The guess never met the true reading: read the piece again
                // from where that stands.
                {
                    const std::lock_guard<std::mutex> lock(mutex);
                    abandon(pieces[current]);
                }
                WrittenAtOnce written;
                end = readPiece(descriptor, truth, stopOf(current), PieceWatch(), written);
            }
            std::cout.flush();
            if (end.fault != nullptr) std::rethrow_exception(end.fault);
            if (end.reachedEnd) return end.readFailure;
            truth = end.stop;
            atFileStart = false;
        }
    }

private:
    static constexpr FileOffset kNotGuessed = -2;

    // Where piece `index` is read from: the first line start in it that may
    // begin a value (guessValueStart). A piece without one has no guess of
    // its own: it starts where the next does and is empty, and the one
    // before it reads on to there. Worked out once, by whichever thread asks
    // first; each piece's bytes are looked at once at most.
    FileOffset guessOf(std::size_t index) {
        std::size_t at = index;
        FileOffset guess = kNotGuessed;
        while (at < guesses.size()) {
            guess = guesses[at].load(std::memory_order_relaxed);
            if (guess != kNotGuessed) break;
            const FileOffset from = static_cast<FileOffset>(at) * pieceSize;
            const FileOffset limit = std::min(size, from + pieceSize);
            guess = guessValueStart(descriptor, from, limit);
            if (guess < limit) break;
            guess = kNotGuessed;
            ++at;
        }
        if (at == guesses.size()) guess = size;
        for (std::size_t k = index; k <= at && k < guesses.size(); ++k)
            guesses[k].store(guess, std::memory_order_relaxed);
        return guess;
    }

    // Where the reading of piece `index` stops: at the next piece's guess;
    // the last one reads to the end of the input, however far it goes.
    FileOffset stopOf(std::size_t index) { return index + 1 < guesses.size() ? guessOf(index + 1) : -1; }

    // The piece's reading is the true one. Called with the mutex held.
    void markMatched(std::size_t index) {
        pieces[index].matched = true;
        if (pieces[index].inLongValue) stopReadingAfter(index);
    }

    // A piece of no use, or written: its worker stops soon, what it handed
    // on goes, and it leaves the window. Called with the mutex held.
    void abandon(Piece& piece) {
        piece.giveUp = true;
        std::vector<PieceSegment>().swap(piece.segments);
        if (piece.counted) --inFlight;
        piece.counted = false;
    }

    // The piece whose reading stands for the place `truth`: the last whose
    // guess is not after it.
    std::size_t pieceHolding(FileOffset truth, std::size_t from) {
        std::size_t index = from;
        while (index + 1 < guesses.size() && guessOf(index + 1) <= truth) ++index;
        {
            const std::lock_guard<std::mutex> lock(mutex);
            // Pieces before it are of no use any more.
            for (std::size_t passed = writing; passed < index; ++passed) abandon(pieces[passed]);
            writing = index;
        }
        workersWake.notify_all();
        return index;
    }

    // Writes piece `index`'s output from the place `truth` on (from its
    // start when `fromStart`), segment by segment as its worker hands them
    // on, and gives how its reading ended. False when its reading did not
    // note `truth`: its output is of no use, and nothing of it was written.
    bool writeFromTruth(std::size_t index, FileOffset truth, bool fromStart, PieceEnd& end) {
        Piece& piece = pieces[index];
        bool matched = fromStart;
        std::vector<PieceSegment> taken;
        while (true) {
            bool done = false;
            {
                std::unique_lock<std::mutex> lock(mutex);
                writerWake.wait(lock, [&piece] { return piece.done || !piece.segments.empty(); });
                std::swap(taken, piece.segments);
                done = piece.done;
                if (done) end = piece.end;
                if (fromStart && !piece.matched) markMatched(index);
            }
            for (PieceSegment& segment : taken) {
                if (matched) {
                    WrittenAtOnce::writeOutput(segment.output, 0);
                    continue;
                }
                const auto match = std::lower_bound(
                    segment.starts.begin(), segment.starts.end(), truth,
                    [](const PieceSegment::Start& start, FileOffset at) { return start.offset < at; });
                if (match == segment.starts.end()) continue;
                if (match->offset != truth) return false;
                matched = true;
                {
                    const std::lock_guard<std::mutex> lock(mutex);
                    markMatched(index);
                }
                WrittenAtOnce::writeOutput(segment.output, match->outputLength);
            }
            taken.clear();
            if (done) return matched;
        }
    }

    void work() {
        std::unique_lock<std::mutex> lock(mutex);
        while (true) {
            workersWake.wait(lock, [this] {
                return stopping || next >= pieces.size() || (inFlight < window && longValues == 0);
            });
            if (stopping || next >= pieces.size()) return;
            const std::size_t index = next++;
            Piece& piece = pieces[index];
            if (index < writing || piece.giveUp) {
                // Passed already by the true reading.
                piece.done = true;
                continue;
            }
            lock.unlock();
            FileOffset start = 0;
            FileOffset stop = 0;
            try {
                start = guessOf(index);
                stop = stopOf(index);
            } catch (...) {
                // Memory ran out for the guess: the piece is read again by
                // the main thread if it is needed, or is the first one, whose
                // failure the main thread raises.
                lock.lock();
                piece.end.fault = std::current_exception();
                piece.done = true;
                writerWake.notify_one();
                continue;
            }
            lock.lock();
            // No value is guessed to start in it (the true reading passes
            // it, and it takes no room in the window), or the true reading
            // passed it meanwhile.
            if (start == stop || index < writing || piece.giveUp) {
                piece.done = true;
                continue;
            }
            ++inFlight;
            piece.counted = true;
            lock.unlock();
            PieceWatch watch;
            watch.giveUp = &piece.giveUp;
            LongValueOf longValue(*this, index);
            watch.longValue = &longValue;
            // Small pieces (the tests') have small reaches, so that long
            // values happen there too.
            watch.longValueReach = std::min(kLongValueReach, pieceSize);
            HandedToWriter handed(*this, piece);
            const PieceEnd end = readPiece(descriptor, start, stop, watch, handed);
            lock.lock();
            piece.end = end;
            piece.done = true;
            writerWake.notify_one();
            // A place in the window is free.
            workersWake.notify_all();
        }
    }

    // A long value holds the other workers back until it ends; one in the
    // true reading also stops those reading pieces after it, which it has
    // most likely passed.
    class LongValueOf final : public LongValueWatcher {
    public:
        LongValueOf(PieceRun& owner, std::size_t piece) : run(owner), index(piece) {}
        void passed() override {
            const std::lock_guard<std::mutex> lock(run.mutex);
            ++run.longValues;
            run.pieces[index].inLongValue = true;
            if (run.pieces[index].matched) run.stopReadingAfter(index);
        }
        void ended() override {
            {
                const std::lock_guard<std::mutex> lock(run.mutex);
                --run.longValues;
                run.pieces[index].inLongValue = false;
            }
            run.workersWake.notify_all();
        }

    private:
        PieceRun& run;
        const std::size_t index;
    };

    // The pieces after `index` that are being read are given up: read again
    // by the main thread if the true reading ends in one of them after all.
    // Called with the mutex held.
    void stopReadingAfter(std::size_t index) {
        for (std::size_t later = index + 1; later < next; ++later) {
            if (pieces[later].counted) abandon(pieces[later]);
        }
    }

    // A worker's segments go to its piece, for the main thread to take.
    class HandedToWriter final : public SegmentSink {
    public:
        HandedToWriter(PieceRun& owner, Piece& target) : run(owner), piece(target) {}
        void take(PieceSegment& segment) override {
            {
                const std::lock_guard<std::mutex> lock(run.mutex);
                // A piece that is no use any more keeps nothing.
                if (!piece.giveUp) piece.segments.push_back(std::move(segment));
            }
            run.writerWake.notify_one();
        }

    private:
        PieceRun& run;
        Piece& piece;
    };

    const int descriptor;
    // The file's size when the run began; the last piece reads on to its end
    // however far that is by then.
    const FileOffset size;
    const FileOffset pieceSize;
    const std::size_t window;
    std::vector<std::atomic<FileOffset>> guesses;

    std::mutex mutex;
    // The main thread waits for its piece's segments and end; workers wait
    // for room in the window and for long values to end.
    std::condition_variable writerWake;
    std::condition_variable workersWake;
    // Guarded by the mutex: the pieces' flags, the next piece to take, the
    // piece being written, whether the run is over.
    std::vector<Piece> pieces;
    std::size_t next = 0;
    std::size_t writing = 0;
    // Pieces taken that a value is guessed to start in, not yet written or
    // abandoned: at most `window`.
    std::size_t inFlight = 0;
    bool stopping = false;
    // Workers whose value has run far past its piece.
    int longValues = 0;

    std::vector<std::thread> workers;
};

}  // namespace

bool planPieces(std::FILE* file, PiecePlan& plan) {
    const int descriptor = descriptorOf(file);
    if (descriptor < 0) return false;
    const FileOffset size = sizeOfRegularFile(descriptor);
    const int processors = usableProcessors();
    if (size < 2 * kPieceSize || processors < 2) return false;
    plan.pieceSize = kPieceSize;
    plan.workers = std::min(processors, kMostWorkers);
    return true;
}

bool printEveryValueInPieces(std::FILE* file, const PiecePlan& plan, int& failure) {
    const int descriptor = descriptorOf(file);
    if (descriptor < 0 || plan.workers < 1) return false;
    const FileOffset size = sizeOfRegularFile(descriptor);
    if (size < 0) return false;
    PieceRun run(descriptor, size, plan);
    if (!run.hasWorkers()) return false;
    failure = run.writeInOrder();
    std::cout << std::endl;
    std::cout << "Everything's been read in and printed out." << std::endl;
    return true;
}

}  // namespace orvane
