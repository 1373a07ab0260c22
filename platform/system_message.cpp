/*
 * Copies the system's text for a code into a std::string, so callers have no buffer to free.
 */
#include "platform/system_message.h"

namespace orvane {

std::string unknownSystemErrorText(std::uint32_t code) { return "error code " + std::to_string(code); }

std::string describeSystemError(ConsolePlatform& platform, std::uint32_t code) {
    char* systemText = platform.formatMessage(systemMessageFlags, code, userDefaultLanguage);
    if (systemText == nullptr) return unknownSystemErrorText(code);
    std::string text = systemText;
    platform.localFree(systemText);
    // Only the tail is trimmed: "Denied.\r\n" becomes "Denied.", and a text of line ends alone
    // becomes empty, not the fallback.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

}  // namespace orvane
