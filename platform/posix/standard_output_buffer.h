// The stream buffer under std::cout on a POSIX system: the one road of
// standard output, whoever writes.
//
// Output is written in large blocks when it goes to a file or a pipe, so
// that a program that ends every line with endl does not pay for a system
// call per line; on a terminal every insertion shows at once. A write that
// takes only part of the bytes is followed by one for the rest, and one that
// a signal interrupts before it wrote anything is made again.
//
// The buffer knows where the bytes that went out stand: at a line's start,
// or inside a line. A control signal ends the run only at a line's start
// (control_signals.h), so that standard output holds whole lines whatever
// the lines' lengths and wherever the signal fell:
//
//   - with no write under way and the output at a line's start, the ending
//     takes the output at once (takeForEnding), writes the whole lines held
//     and drops the rest, which had not begun to go out;
//   - otherwise the line under way is finished first: the output goes out as
//     it comes until the line's end has gone, then the rest is dropped and
//     the ending runs (endAtLineEnd), on the thread that wrote the line's
//     end;
//   - a line that does not end in time is given up (abandonLine).
//
// The handshake between the writer and the ending is atomic, so the
// ending may run on any thread. Only one thread writes to the buffer.
//
// A failed write is remembered (its errno), later output is dropped, and the
// stream goes bad, so that the run can say at its end that its output did
// not arrive.
#ifndef ORVANE_PLATFORM_POSIX_STANDARD_OUTPUT_BUFFER_H
#define ORVANE_PLATFORM_POSIX_STANDARD_OUTPUT_BUFFER_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <streambuf>

namespace orvane {

class StandardOutputBuffer : public std::streambuf {
public:
    // What runs once the output has reached a line's start for the ending.
    using LineEndRoutine = void (*)();

    // immediate: push after every insertion (for a terminal).
    StandardOutputBuffer(int descriptor, bool immediate);
    StandardOutputBuffer(const StandardOutputBuffer&) = delete;
    StandardOutputBuffer& operator=(const StandardOutputBuffer&) = delete;

    // Writes what the buffer holds. False once any write has failed, and
    // when the ending has the output.
    bool push();

    // The rest is for the run's end, and async-signal-safe.

    // Takes the output for the ending when the run can end here with whole
    // lines: no write is under way, and what went out ends at a line's end,
    // or will once the whole lines held are written. True also when the
    // ending has the output already. From now on only the ending writes.
    bool takeForEnding();
    // From now on every insertion goes out at once, up to the end of the
    // line under way and the whole lines given before it; once that has gone
    // out, the rest is dropped, the ending has the output, and `routine`
    // runs (once).
    void endAtLineEnd(LineEndRoutine routine);
    // The ending takes the output where it stands: a line under way stays
    // cut, and what a write under way has not written stays unwritten.
    void abandonLine();
    // Writes the whole lines held, once, when the output is the ending's or
    // nobody's; nothing while a push is under way.
    void pushFromSignalHandler();
    // Writes `text` straight to the descriptor, after what the buffer holds
    // (which the caller has pushed).
    void writeThrough(const char* text, std::size_t length);
    // 0 while every write has succeeded, else the errno of the first failure.
    std::uint32_t failure() const { return static_cast<std::uint32_t>(failureCode.load()); }

protected:
    int_type overflow(int_type character) override;
    std::streamsize xsputn(const char* text, std::streamsize length) override;
    int sync() override;

private:
    static constexpr std::size_t kCapacity = std::size_t{1} << 16;

    // Who writes to the descriptor: nobody, a push, or the run's ending.
    enum Owner : int { nobody, pushing, ending };

    // After an insertion: pushes when the output must go out at once.
    bool pushIfDue() {
        return !immediate && lineEndRoutine.load(std::memory_order_relaxed) == nullptr ? true : push();
    }
    // What the buffer holds, then `text`, as one push.
    bool pushWith(const char* text, std::size_t length);
    // Writes `text` as the owning push, finishing every partial write; once
    // the ending is asked for, only as far as endAtLineEnd says.
    bool send(const char* text, std::size_t length);
    // Whether the ending asked for has been reached: the output stands at a
    // line's start (or cannot be written any more).
    bool lineEndReachedForEnding() const;
    bool writeAll(const char* text, std::size_t length);

    const int descriptor;
    const bool immediate;
    std::atomic<int> owner{nobody};
    // The bytes that went out end inside a line.
    std::atomic<bool> lineOpen{false};
    std::atomic<LineEndRoutine> lineEndRoutine{nullptr};
    std::atomic<bool> endingWritten{false};
    std::atomic<int> failureCode{0};
    // The bytes of storage given and not yet written; the writer stores it
    // after the bytes, so an ending that reads it finds them in place.
    std::atomic<std::size_t> held{0};
    char storage[kCapacity];
};

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free &&
                  std::atomic<std::size_t>::is_always_lock_free &&
                  std::atomic<StandardOutputBuffer::LineEndRoutine>::is_always_lock_free,
              "a signal handler reads and writes the buffer's state");

}  // namespace orvane

#endif
