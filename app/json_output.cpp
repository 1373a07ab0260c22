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

void JSONOutput::appendInteger(int value) {
    char digits[12];
    char* start = digits + sizeof digits;
    // The magnitude is taken unsigned, so the most negative int has one too.
    unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    // Two digits per division, from a table of "00" to "99".
    static const char kDigitPairs[] =
        "00010203040506070809101112131415161718192021222324"
        "25262728293031323334353637383940414243444546474849"
        "50515253545556575859606162636465666768697071727374"
        "75767778798081828384858687888990919293949596979899";
    while (magnitude >= 100u) {
        const unsigned pair = magnitude % 100u * 2u;
        magnitude /= 100u;
        *--start = kDigitPairs[pair + 1u];
        *--start = kDigitPairs[pair];
    }
    if (magnitude >= 10u) {
        const unsigned pair = magnitude * 2u;
        *--start = kDigitPairs[pair + 1u];
        *--start = kDigitPairs[pair];
    } else {
        *--start = static_cast<char>('0' + magnitude);
    }
    if (value < 0) *--start = '-';
    ORVANE_ASSERT(start >= digits);
    append(std::string_view(start, static_cast<std::size_t>(digits + sizeof digits - start)));
}

}  // namespace orvane
