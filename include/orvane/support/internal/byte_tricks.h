// The byte tricks of the library, in one place: how many bytes may be read
// at a string's data, looking at sixteen bytes at once for a byte, for the
// end of a run of one byte or for the first difference of two texts, the
// mask of the bytes of a word that are no decimal digits, and the tests of
// the processor and of the byte order that decide which way each is
// computed.
//
// The scanner, the map's key comparisons, the printer and the parser use
// them, and a public template (the map) among them: so nothing here brings
// an intrinsics header or a macro of its own into a user's code. Sixteen
// bytes are looked at with the compiler's vector types where the processor
// has SSE2 (every x86-64 one does), and as two words of eight bytes, loaded
// with memcpy, elsewhere; both ways give the same answer for every input,
// and both are built and tested on every machine that has the first
// (tests/support/byte_tricks_test.cpp).
#ifndef ORVANE_SUPPORT_BYTE_TRICKS_H
#define ORVANE_SUPPORT_BYTE_TRICKS_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace orvane {
namespace bytes {

// --- The processor and the byte order ---------------------------------

// Whether the compiler offers vectors of sixteen bytes that map onto SSE2.
#if (defined(__GNUC__) || defined(__clang__)) && defined(__SSE2__)
constexpr bool kSixteenAtOnce = true;
#define ORVANE_BYTES_SSE2 1
#else
constexpr bool kSixteenAtOnce = false;
#define ORVANE_BYTES_SSE2 0
#endif

// Whether a word loaded from memory has its first byte lowest, so that the
// lowest marked byte of a mask is the first one in memory and a carry runs
// from a byte towards the ones after it.
#if defined(__BYTE_ORDER__) && defined(__ORDER_LITTLE_ENDIAN__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr bool kLittleEndian = true;
#define ORVANE_BYTES_LITTLE_ENDIAN 1
#else
constexpr bool kLittleEndian = false;
#define ORVANE_BYTES_LITTLE_ENDIAN 0
#endif

// --- Readable bytes ----------------------------------------------------

// A string's own storage holds its characters and the NUL after them, and
// never fewer than the characters of a short string's own buffer (15 in
// libstdc++, more in libc++): where the capacity is at least 15, sixteen
// bytes may be read at data(), whatever the size. The bytes past the size
// are the library's, and must never decide anything.
constexpr std::size_t kSixteen = 16;
inline bool holdsSixteenBytes(const std::string& text) { return text.capacity() + 1 >= kSixteen; }

// A string of the `length` bytes at `text`, of which `readable` may be
// read. A copy of a text's own length is a call of memcpy, which costs a
// short text more than the copy itself: a text of up to 15 bytes with 15 at
// hand is copied as 15, a length the compiler copies inline, and the string
// is then cut to the text. One string is returned on every path, so that it
// is built in the caller's.
inline std::string stringOfText(const char* text, std::size_t length, std::size_t readable) {
    constexpr std::size_t kShortText = 15;
    const bool copiedShort = length <= kShortText && readable >= kShortText;
    std::string copy = copiedShort ? std::string(text, kShortText) : std::string(text, length);
    if (copiedShort) copy.erase(length);
    return copy;
}

// Eight bytes at `text` as one word, their order in memory kept.
inline std::uint64_t loadWord(const char* text) {
    std::uint64_t word;
    std::memcpy(&word, text, sizeof word);
    return word;
}

constexpr std::uint64_t kLowBits = 0x0101010101010101u;
constexpr std::uint64_t kHighBits = 0x8080808080808080u;

// Every byte of a word set to `c`.
constexpr std::uint64_t eightOf(char c) { return kLowBits * static_cast<unsigned char>(c); }

// The index of the first byte of a word marked in `mask` (its high bit
// set), or 8 when none is. The mask must mark that first byte exactly;
// bytes after it may be marked wrongly.
inline std::size_t firstMarked(std::uint64_t mask) {
    if (mask == 0) return 8;
#if ORVANE_BYTES_LITTLE_ENDIAN && (defined(__GNUC__) || defined(__clang__))
    return static_cast<std::size_t>(__builtin_ctzll(mask)) / 8;
#else
    // In memory order, whatever the byte order (the word was loaded from
    // memory, so its bytes are where they were).
    unsigned char marks[8];
    std::memcpy(marks, &mask, sizeof marks);
    std::size_t at = 0;
    while ((marks[at] & 0x80u) == 0) ++at;
    return at;
#endif
}

// The high bit of every byte of `word` that is zero. A byte above a zero
// byte may be marked too (the borrow runs on), so only the first mark in
// memory order counts, and only where a carry runs from a byte towards the
// bytes after it (little-endian); firstZeroByte takes care of the rest.
inline std::uint64_t zeroBytesFirstExact(std::uint64_t word) { return (word - kLowBits) & ~word & kHighBits; }

// The high bit of exactly every byte of `word` that is not zero: no carry
// leaves a byte, so it holds for either byte order.
inline std::uint64_t nonZeroBytes(std::uint64_t word) {
    constexpr std::uint64_t kSevenBits = 0x7F7F7F7F7F7F7F7Fu;
    return (((word & kSevenBits) + kSevenBits) | word) & kHighBits;
}

// The index of the first zero byte of `word` in memory order, or 8.
inline std::size_t firstZeroByte(std::uint64_t word) {
#if ORVANE_BYTES_LITTLE_ENDIAN
    return firstMarked(zeroBytesFirstExact(word));
#else
    return firstMarked(~nonZeroBytes(word) & kHighBits);
#endif
}

// --- The digit mask ----------------------------------------------------

// The high bit of the bytes of `word` that are no decimal digit. In a byte
// b the high bit of (b + 0x46) | (b - 0x30) is set exactly when b is below
// '0' or above '9'; carries and borrows run only from a byte that is no
// digit towards the bytes after it, so the first byte marked in memory
// order is exact on a little-endian processor, and the whole mask is exact
// when every byte is a digit or none is marked before the first non-digit.
inline std::uint64_t nonDigitBytes(std::uint64_t word) {
    return ((word + 0x4646464646464646u) | (word - 0x3030303030303030u)) & kHighBits;
}

// --- Sixteen bytes at once ---------------------------------------------
// Each takes sixteen readable bytes at `text` (and at `other`) and returns
// the index of the first byte that answers, or 16 when none does.

namespace words {

inline std::size_t firstOf16(const char* text, char c) {
    const std::size_t head = firstZeroByte(loadWord(text) ^ eightOf(c));
    if (head != 8) return head;
    return 8 + firstZeroByte(loadWord(text + 8) ^ eightOf(c));
}

inline std::size_t firstOtherThan16(const char* text, char c) {
    const std::size_t head = firstMarked(nonZeroBytes(loadWord(text) ^ eightOf(c)));
    if (head != 8) return head;
    return 8 + firstMarked(nonZeroBytes(loadWord(text + 8) ^ eightOf(c)));
}

inline std::size_t firstDifference16(const char* text, const char* other) {
    const std::size_t head = firstMarked(nonZeroBytes(loadWord(text) ^ loadWord(other)));
    if (head != 8) return head;
    return 8 + firstMarked(nonZeroBytes(loadWord(text + 8) ^ loadWord(other + 8)));
}

}  // namespace words

#if ORVANE_BYTES_SSE2
namespace vectors {

// The compiler's own vector of sixteen chars and its comparison, which the
// compiler makes one SSE2 comparison; the mask of the results, one bit a
// byte in memory order, is SSE2's pmovmskb.
typedef char Sixteen __attribute__((vector_size(16)));

inline Sixteen load(const char* text) {
    Sixteen chars;
    std::memcpy(&chars, text, sizeof chars);
    return chars;
}

inline Sixteen sixteenOf(char c) {
    const Sixteen filled = {c, c, c, c, c, c, c, c, c, c, c, c, c, c, c, c};
    return filled;
}

inline unsigned equalMask(Sixteen a, Sixteen b) {
    return static_cast<unsigned>(__builtin_ia32_pmovmskb128(reinterpret_cast<Sixteen>(a == b)));
}

inline std::size_t firstSet(unsigned mask) {
    return mask == 0 ? 16 : static_cast<std::size_t>(__builtin_ctz(mask));
}

inline std::size_t firstOf16(const char* text, char c) {
    return firstSet(equalMask(load(text), sixteenOf(c)));
}

inline std::size_t firstOtherThan16(const char* text, char c) {
    return firstSet(~equalMask(load(text), sixteenOf(c)) & 0xFFFFu);
}

inline std::size_t firstDifference16(const char* text, const char* other) {
    return firstSet(~equalMask(load(text), load(other)) & 0xFFFFu);
}

}  // namespace vectors

using vectors::firstDifference16;
using vectors::firstOf16;
using vectors::firstOtherThan16;
#else
using words::firstDifference16;
using words::firstOf16;
using words::firstOtherThan16;
#endif

// --- Runs in a window [start, end) -------------------------------------
// Each reads only the window's bytes: sixteen at once where sixteen are at
// hand, then fewer.

// The first `c` at or after `start`, or `end`. Most strings are short, and
// a call of memchr costs more than its search: sixteen bytes are looked at
// here first.
inline const char* findByte(const char* start, const char* end, char c) {
    if (end - start >= 16) {
        const std::size_t at = firstOf16(start, c);
        if (at != 16) return start + at;
        start += 16;
    }
    const void* const found = std::memchr(start, c, static_cast<std::size_t>(end - start));
    return found != nullptr ? static_cast<const char*>(found) : end;
}

// The first byte at or after `start` that is not `c`, or `end`: sixteen at
// a time, then eight, then one.
inline const char* skipByteRun(const char* start, const char* end, char c) {
    while (end - start >= 16) {
        const std::size_t at = firstOtherThan16(start, c);
        if (at != 16) return start + at;
        start += 16;
    }
    if (end - start >= 8) {
        const std::size_t at = firstMarked(nonZeroBytes(loadWord(start) ^ eightOf(c)));
        if (at != 8) return start + at;
        start += 8;
    }
    while (start != end && *start == c) ++start;
    return start;
}

// The first byte at or after `start` that is no decimal digit, or `end`.
// Numbers are of every length, so a loop that stops at the first non-digit
// mispredicts its exit once per number; where eight bytes are at hand and
// the byte order allows, the first non-digit among them is found from one
// word without a branch per byte.
inline const char* skipDigits(const char* start, const char* end) {
#if ORVANE_BYTES_LITTLE_ENDIAN
    if (end - start >= 8) {
        const std::size_t at = firstMarked(nonDigitBytes(loadWord(start)));
        if (at != 8) return start + at;
        start += 8;
    }
#endif
    while (start != end && *start >= '0' && *start <= '9') ++start;
    return start;
}

}  // namespace bytes
}  // namespace orvane

#endif
