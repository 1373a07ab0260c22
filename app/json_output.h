// JSONOutput: the text of printed elements, gathered and handed to a stream
// in large pieces.
//
// The printer passes one down its calls and appends every bracket, comma,
// key and value to it; the stream gets the text when the buffer is full and
// when the printer flushes at the end of a tree: one inserter call for a
// whole record in place of one for every piece. The bytes are the same, and
// the buffer stays this size however large a tree is.
#ifndef ORVANE_APP_JSON_OUTPUT_H
#define ORVANE_APP_JSON_OUTPUT_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>

#include "orvane/support/internal/assertions.h"
#include "orvane/support/internal/byte_tricks.h"
#include "orvane/support/internal/out_of_line.h"

namespace orvane {

class JSONOutput {
public:
    static constexpr std::size_t kCapacity = std::size_t{64} * 1024;
    // Pieces up to this long are copied inline (see copyShortPiece).
    static constexpr std::size_t kShortPiece = 16;

    explicit JSONOutput(std::ostream& target) : stream(target) {}
    JSONOutput(const JSONOutput&) = delete;
    JSONOutput& operator=(const JSONOutput&) = delete;

    // Hands the text gathered so far to the stream. Text not flushed is
    // never written.
    ORVANE_OUT_OF_LINE void flush();

    void append(std::string_view piece) {
        // A short piece that fits is copied in the caller; the rest, and a
        // piece that meets a full buffer, take the call.
        if (piece.size() <= kShortPiece && piece.size() <= kCapacity - length) {
            copyShortPiece(buffer + length, piece.data(), piece.size());
            length += piece.size();
            ORVANE_ASSERT(length <= kCapacity);
            return;
        }
        appendLong(piece.data(), piece.size());
    }

    // A string's text. Keys and short strings come by the million with
    // lengths all over, and the length tests of copyShortPiece mispredict:
    // a text of up to 16 bytes whose storage holds 16 (a short string's own
    // buffer does, in every usual library) is copied as 16 bytes in one go
    // when 16 are free here, and only its length counts; the bytes past it
    // are written over by what comes next. Only the string's own storage is
    // read.
    void appendText(const std::string& text) {
        if (text.size() <= kShortPiece && bytes::holdsSixteenBytes(text) &&
            kCapacity - length >= kShortPiece) {
            std::memcpy(buffer + length, text.data(), kShortPiece);
            length += text.size();
            return;
        }
        append(std::string_view(text));
    }

    void appendCharacter(char c) {
        if (length == kCapacity) flush();
        ORVANE_ASSERT(length < kCapacity);
        buffer[length++] = c;
    }

    // Plain decimal, as the stream's integer inserter writes it in the
    // classic locale: a minus sign for a negative value, no leading zeros.
    ORVANE_OUT_OF_LINE void appendInteger(int value);

private:
    ORVANE_OUT_OF_LINE void appendLong(const char* bytes, std::size_t size);

    // The first and the last sizeof(Word) bytes of a piece at least that
    // long; the two moves overlap where the piece is shorter than two words.
    template <typename Word>
    static void copyHeadAndTail(char* target, const char* bytes, std::size_t size) {
        Word head;
        Word tail;
        std::memcpy(&head, bytes, sizeof head);
        std::memcpy(&tail, bytes + size - sizeof tail, sizeof tail);
        std::memcpy(target, &head, sizeof head);
        std::memcpy(target + size - sizeof tail, &tail, sizeof tail);
    }

    // Most pieces are keys, numbers and short strings. A piece of up to 16
    // bytes is copied here with two fixed-size moves that may overlap (the
    // first and the last 8, 4 or 1 bytes of it), in place of a call to
    // memcpy that costs more than the copy. Only the piece's own bytes are
    // read and written.
    static void copyShortPiece(char* target, const char* bytes, std::size_t size) {
        ORVANE_ASSERT(size <= kShortPiece);
        if (size >= 8) {
            copyHeadAndTail<std::uint64_t>(target, bytes, size);
        } else if (size >= 4) {
            copyHeadAndTail<std::uint32_t>(target, bytes, size);
        } else if (size > 0) {
            target[0] = bytes[0];
            target[size / 2] = bytes[size / 2];
            target[size - 1] = bytes[size - 1];
        }
    }

    std::ostream& stream;
    // Bytes gathered in buffer, never more than kCapacity.
    std::size_t length = 0;
    char buffer[kCapacity];
};

}  // namespace orvane

#endif
