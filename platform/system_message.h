// The system's message text for an error code, as the console layer's
// reports carry it.
#ifndef ORVANE_PLATFORM_SYSTEM_MESSAGE_H
#define ORVANE_PLATFORM_SYSTEM_MESSAGE_H

#include <cstdint>
#include <string>

#include "platform/console_platform.h"

namespace orvane {

// What stands for the system's text when it has none for `code`:
// "error code N", without a line end.
std::string unknownSystemErrorText(std::uint32_t code);

// The system's text for `code` (formatMessage, then localFree) without the
// line end it may carry, or unknownSystemErrorText.
std::string describeSystemError(ConsolePlatform& platform, std::uint32_t code);

}  // namespace orvane

#endif
