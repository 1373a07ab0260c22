#include "app/json_output.h"

namespace orvane {

void JSONOutput::flush() {
    ORVANE_ASSERT(length <= kCapacity);
    stream.write(buffer, static_cast<std::streamsize>(length));
    length = 0;
}

void JSONOutput::appendLong(const char* bytes, std::size_t size) {
    if (size > kCapacity - length) {
        flush();
        // A piece larger than the whole buffer goes out on its own.
        if (size > kCapacity) {
            stream.write(bytes, static_cast<std::streamsize>(size));
            return;
        }
    }
    std::memcpy(buffer + length, bytes, size);
    length += size;
    ORVANE_ASSERT(length <= kCapacity);
}

// The ten decimal digits of an int's magnitude are all worked out, leading
// zeros included, as five pairs from a table of "00" to "99", and the
// number's own are then counted off by comparisons: numbers come with every
// count of digits, and a loop that stops at the last one mispredicts its
// exit once a number. The divisions by constants are multiplications.
void JSONOutput::appendInteger(int value) {
    static const char kDigitPairs[] =
        "00010203040506070809101112131415161718192021222324"
        "25262728293031323334353637383940414243444546474849"
        "50515253545556575859606162636465666768697071727374"
        "75767778798081828384858687888990919293949596979899";
    // The magnitude is taken unsigned, so the most negative int has one too.
    const unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    const unsigned pairs[5] = {magnitude / 100000000u, magnitude / 1000000u % 100u, magnitude / 10000u % 100u,
                               magnitude / 100u % 100u, magnitude % 100u};
    // A sign, the ten digits, and room for 16 bytes to be read from the
    // first one (see append).
    char text[32] = {};
    char* const digits = text + 1;
    for (std::size_t i = 0; i < 5; ++i)
        std::memcpy(digits + 2 * i, kDigitPairs + std::size_t{2} * pairs[i], 2);
    std::size_t count = 1;
    for (unsigned bound = 10u; bound <= 1000000000u; bound *= 10u) count += magnitude >= bound ? 1 : 0;
    char* start = digits + 10 - count;
    if (value < 0) *--start = '-';
    const std::size_t size = static_cast<std::size_t>(digits + 10 - start);
    if (kCapacity - length >= kShortPiece) {
        std::memcpy(buffer + length, start, kShortPiece);
        length += size;
        return;
    }
    append(std::string_view(start, size));
}

}  // namespace orvane
