// Map operations driven by the input, mirrored on a std::map: after every
// operation the tree must pass its invariant check and hold what the
// mirror holds. Keys are short strings over a small alphabet, so that
// repeats, near neighbours and the empty key come up often.
//
// Each operation is two bytes: the low three bits of the first choose it
// (and its fourth bit, for some, how), the second picks the key.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "collections/map_invariants.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "orvane/collections/foreach.h"
#include "orvane/collections/map.h"
#include "orvane/support/error.h"

namespace {

using orvane::fuzzCheck;
using orvane::visible;
using TestedMap = orvane::Map<std::string, int>;
using Mirror = std::map<std::string, int>;

// Up to three characters from "aB~\x80" (upper case sorts before lower,
// 128 after everything ASCII), or the empty key.
std::string keyFrom(std::uint8_t bits) {
    static const char alphabet[] = {'a', 'B', '~', '\x80'};
    const unsigned length = bits & 3U;
    std::string key;
    for (unsigned i = 0; i < length; ++i) key += alphabet[(static_cast<unsigned>(bits) >> (2 + 2 * i)) & 3U];
    return key;
}

std::vector<std::string> keysOf(const Mirror& mirror) {
    std::vector<std::string> keys;
    for (const auto& entry : mirror) keys.push_back(entry.first);
    return keys;
}

void checkSound(const TestedMap& map, const Mirror& mirror, const char* after) {
    const std::string fault = orvane::findMapInvariantViolation(map);
    fuzzCheck(fault.empty(), [&] { return std::string("after ") + after + ": " + fault; });
    fuzzCheck(map.size() == static_cast<int>(mirror.size()),
              [&] { return std::string("after ") + after + ": size " + std::to_string(map.size()); });
}

// Visits the keys with the for-each range: the visit must be the mirror's
// keys in order, and a key that the body puts into the map must not show
// up in it.
void checkIteration(TestedMap& map, Mirror& mirror, bool putDuringVisit) {
    const std::vector<std::string> expected = keysOf(mirror);
    std::vector<std::string> visited;
    for (const std::string& key : orvane::_fe::CRange<TestedMap>(map)) {
        // One new key per visit, so that the map grows slowly.
        if (putDuringVisit && visited.empty()) {
            map.put(key + "!", -1);
            mirror[key + "!"] = -1;
        }
        visited.push_back(key);
    }
    fuzzCheck(visited == expected, [&] { return std::string("the visit differs from the keys in order"); });
}

void checkCopy(const TestedMap& map, const Mirror& mirror) {
    const TestedMap copy(map);
    checkSound(copy, mirror, "a copy");
    for (const auto& entry : mirror) {
        fuzzCheck(copy.get(entry.first) == entry.second,
                  [&] { return "the copy lost the value of " + visible(entry.first); });
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    orvane::throwErrors = true;
    orvane::FuzzInput input(data, size);
    TestedMap map;
    Mirror mirror;
    int nextValue = 1;
    try {
        while (!input.empty()) {
            const std::uint8_t byte = input.takeByte();
            const std::string key = keyFrom(input.takeByte());
            switch (byte & 7U) {
                case 0:
                case 1:
                case 2:
                    map.put(key, nextValue);
                    mirror[key] = nextValue++;
                    checkSound(map, mirror, "put");
                    break;
                case 3: {
                    const auto found = mirror.find(key);
                    const int expected = found == mirror.end() ? 0 : found->second;
                    fuzzCheck(map.get(key) == expected, [&] { return "get of " + visible(key); });
                    checkSound(map, mirror, "get");
                    break;
                }
                case 4:
                    // Half the time the key is removed, so that trees shrink
                    // as well as grow.
                    if ((byte & 8U) != 0) {
                        fuzzCheck(map.remove(key) == (mirror.erase(key) == 1),
                                  [&] { return "remove of " + visible(key); });
                        checkSound(map, mirror, "remove");
                    } else {
                        fuzzCheck(map.containsKey(key) == (mirror.count(key) == 1),
                                  [&] { return "containsKey of " + visible(key); });
                    }
                    break;
                case 5:
                    // Rarely, so that trees grow tall between clears.
                    if ((byte >> 3) == 31) {
                        map.clear();
                        mirror.clear();
                        checkSound(map, mirror, "clear");
                    }
                    break;
                case 6:
                    checkCopy(map, mirror);
                    break;
                default:
                    checkIteration(map, mirror, (byte & 8U) != 0);
                    checkSound(map, mirror, "a visit");
                    break;
            }
        }
    } catch (const orvane::ErrorException& e) {
        fuzzCheck(false, [&] { return "a Map operation raised " + visible(e.getMessage()); });
    }
    return 0;
}
