#include "platform/console_platform.h"

#include <atomic>

namespace orvane {

namespace {

// Read from the control routine too, which may run on another thread or in
// a signal handler: an atomic pointer is safe in both.
std::atomic<ConsolePlatform*> currentPlatform{nullptr};

}  // namespace

ConsolePlatform& consolePlatform() {
    ConsolePlatform* platform = currentPlatform.load();
    if (platform == nullptr) {
        platform = &systemConsolePlatform();
        currentPlatform.store(platform);
    }
    return *platform;
}

void useConsolePlatform(ConsolePlatform& platform) { currentPlatform.store(&platform); }

}  // namespace orvane
