// The runtime's stream for each of the standard streams, for the platform
// layer's implementations that work on them.
#ifndef ORVANE_PLATFORM_STANDARD_FILE_H
#define ORVANE_PLATFORM_STANDARD_FILE_H

#include <cstdio>

#include "platform/console_platform.h"

namespace orvane {

inline std::FILE* standardFile(StandardStream which) {
    switch (which) {
        case StandardStream::input:
            return stdin;
        case StandardStream::output:
            return stdout;
        case StandardStream::error:
            return stderr;
    }
    return nullptr;
}

}  // namespace orvane

#endif
