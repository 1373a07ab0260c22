// box-clicker: finds message boxes by their caption, reads them and presses
// OK, for the tests under Wine, where a box blocks its program until someone
// dismisses it.
//
//   box-clicker.exe [--timeout MS] CAPTION...
//
// For each caption in turn: wait for a box with that caption, write its text
// and whether it shows an icon, press OK and wait until it has gone. Results
// are "key: value" lines on standard output; a failed step writes
// "failed: ..." and ends the tool with 2.
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/windows/tools/tool_output.h"

namespace orvane {
namespace {

const ToolOutput out;

struct BoxContent {
    std::string text;
    bool showsIcon = false;
};

// The box's message is the text of its one static control that has any; the
// icon is a static control of its own, which holds no icon when the style
// asks for none.
BOOL CALLBACK collectContent(HWND child, LPARAM found) {
    BoxContent& content = *reinterpret_cast<BoxContent*>(found);
    char className[64] = {};
    GetClassNameA(child, className, sizeof className);
    if (lstrcmpiA(className, "Static") != 0) return TRUE;
    char text[4096] = {};
    GetWindowTextA(child, text, sizeof text);
    if (text[0] != '\0') content.text = text;
    const LONG_PTR style = GetWindowLongPtrA(child, GWL_STYLE);
    if ((style & SS_TYPEMASK) == SS_ICON && SendMessageA(child, STM_GETICON, 0, 0) != 0)
        content.showsIcon = true;
    return TRUE;
}

bool pressOk(HWND box, const std::string& caption, DWORD timeoutMs) {
    out.line("caption: " + caption);
    BoxContent content;
    EnumChildWindows(box, collectContent, reinterpret_cast<LPARAM>(&content));
    out.line("text: " + content.text);
    out.line(std::string("icon: ") + (content.showsIcon ? "yes" : "no"));
    HWND ok = GetDlgItem(box, IDOK);
    if (ok == nullptr) return false;
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(ok));
    return waitFor([&] { return !IsWindow(box); }, timeoutMs);
}

int fail(const std::string& why) {
    out.line("failed: " + why);
    return 2;
}

int run(const std::vector<std::string>& args) {
    DWORD timeoutMs = 20000;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--timeout" && i + 1 < args.size()) {
            timeoutMs = static_cast<DWORD>(std::strtoul(args[++i].c_str(), nullptr, 10));
            continue;
        }
        const std::string& caption = args[i];
        HWND box = nullptr;
        if (!waitFor([&] { return (box = FindWindowA("#32770", caption.c_str())) != nullptr; }, timeoutMs)) {
            return fail("no box captioned \"" + caption + "\"");
        }
        if (!pressOk(box, caption, timeoutMs)) return fail("box \"" + caption + "\" did not close");
    }
    return 0;
}

}  // namespace
}  // namespace orvane

int main(int argc, char** argv) { return orvane::run(std::vector<std::string>(argv + 1, argv + argc)); }
