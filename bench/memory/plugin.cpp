// A user's plug-in, a shared object linked with the library's archives, for
// plugin_host: each call makes and frees a few containers.
#include <string>

#include "orvane/collections/map.h"
#include "orvane/collections/vector.h"

extern "C" __attribute__((visibility("default"))) int pluginWork(int seed) {
    orvane::Map<std::string, int> map;
    orvane::Vector<int> values;
    for (int i = 0; i < 200; ++i) {
        map.put("a key of some length " + std::to_string(seed + i), i);
        values.add(i);
    }
    return map.get("a key of some length " + std::to_string(seed)) + values[1];
}
