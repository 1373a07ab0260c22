// Reads a fuzz input as a few control bytes followed by free text.
#ifndef ORVANE_FUZZ_FUZZ_INPUT_H
#define ORVANE_FUZZ_FUZZ_INPUT_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace orvane {

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* bytes, std::size_t length) : data(bytes), size(length) {}

    bool empty() const { return position >= size; }

    // The next byte, or 0 once the input is used up.
    std::uint8_t takeByte() { return empty() ? 0 : data[position++]; }

    // Everything not yet taken.
    std::string takeRest() {
        if (empty()) return std::string();
        std::string rest(reinterpret_cast<const char*>(data + position), size - position);
        position = size;
        return rest;
    }

private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t position = 0;
};

}  // namespace orvane

#endif
