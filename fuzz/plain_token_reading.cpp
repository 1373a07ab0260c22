// The scanner fuzz target's oracle, compiled against the plain build of the
// scanner.
#include <cstdint>
#include <sstream>
#include <string>

#include "fuzz/token_reading.h"

namespace orvane {
namespace fuzzing {

TokenReading readPlainly(const std::string& text, std::uint8_t options) {
    std::istringstream stream(text);
    return readEverything(stream, options);
}

}  // namespace fuzzing
}  // namespace orvane
