// What the Wine test tools share: a line writer on the standard output that
// the tool was started with (a pipe to the harness), kept apart from any
// console the tool attaches to, and a clock for bounded waits.
#ifndef ORVANE_TESTS_WINDOWS_TOOLS_TOOL_OUTPUT_H
#define ORVANE_TESTS_WINDOWS_TOOLS_TOOL_OUTPUT_H

#include <windows.h>

#include <string>

namespace orvane {

class ToolOutput {
public:
    // Takes the standard output handle now, before AttachConsole can replace it.
    ToolOutput() : handle(GetStdHandle(STD_OUTPUT_HANDLE)) {}

    void line(const std::string& text) const {
        const std::string withEnd = text + "\n";
        DWORD written = 0;
        WriteFile(handle, withEnd.data(), static_cast<DWORD>(withEnd.size()), &written, nullptr);
        FlushFileBuffers(handle);
    }

private:
    HANDLE handle;
};

// Polls until ready() holds or timeoutMs has passed; says whether it held.
template <typename Condition>
bool waitFor(Condition ready, DWORD timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        if (ready()) return true;
        if (GetTickCount64() >= deadline) return false;
        Sleep(50);
    }
}

}  // namespace orvane

#endif
