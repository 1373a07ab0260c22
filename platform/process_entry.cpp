#include "platform/process_entry.h"

#include <iostream>
#include <string>

#include "platform/console.h"
#include "platform/console_platform.h"
#include "platform/runner.h"

namespace orvane {

namespace {

const int consoleSetupFailed = 2;

// The exit sequence, bound to the protected region: it runs when runMain
// returns and whenever the stack is unwound through the region.
class ExitSequence {
public:
    ExitSequence() = default;
    ExitSequence(const ExitSequence&) = delete;
    ExitSequence& operator=(const ExitSequence&) = delete;

    ~ExitSequence() {
        pauseBeforeExit();
        closeConsoleStreams();
    }
};

std::string baseName(const char* path) {
    const std::string text = path != nullptr ? path : "";
    const std::string::size_type slash = text.find_last_of("/\\");
    return slash == std::string::npos ? text : text.substr(slash + 1);
}

// The system's text for an error code, without the line end it may carry.
std::string describeSystemError(ConsolePlatform& platform, std::uint32_t code) {
    char* systemText = platform.formatMessage(systemMessageFlags, code, userDefaultLanguage);
    if (systemText == nullptr) return "error code " + std::to_string(code);
    std::string text = systemText;
    platform.localFree(systemText);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

// A run whose output did not all arrive has not succeeded, whatever the
// program returned: say so on standard error, once, and fail the run.
int checkStandardOutput(const char* programPath, int result) {
    ConsolePlatform& platform = consolePlatform();
    const std::uint32_t failure = platform.finishStandardOutput();
    if (failure == 0) return result;
    const std::string name = baseName(programPath);
    std::cerr << (name.empty() ? "" : name + ": ")
              << "cannot write standard output: " << describeSystemError(platform, failure) << std::endl;
    return result != 0 ? result : 1;
}

}  // namespace

int runProcess(const char* programPath) {
    if (!openConsoleWindow()) {
        showWarningBox("Orvane environment cannot initialize properly.  The program cannot run.");
        return consoleSetupFailed;
    }
    int result = 0;
    {
        ExitSequence exitSequence;
        writeStartupNote();
        result = runMain();
    }
    return checkStandardOutput(programPath, result);
}

}  // namespace orvane
