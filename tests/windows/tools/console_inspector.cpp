// console-inspector: attaches to the console of a running program and reads
// it back, for the tests under Wine, where a GUI program's console output
// goes to its console window only.
//
//   console-inspector.exe [--timeout MS] STEP...
//
// Steps, run in order (each wait is bounded by the timeout):
//   attach NAME     wait for a process whose executable is NAME and attach to
//                   its console
//   title TEXT      wait until the console title is TEXT
//   dump            write the title, sizes, input mode, attributes and rows
//   shows TEXT      wait until a row of the buffer reads TEXT
//   type TEXT       type TEXT into the console's input, then Enter
//   enter           type Enter into the console's input
//   gone            wait until the attached program has ended; its exit code
//
// Every result is a "key: value" line on standard output; a failed step
// writes "failed: ..." and ends the tool with 2.
#include <windows.h>
// The process snapshot functions need the types of windows.h first.
#include <tlhelp32.h>

#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/windows/tools/tool_output.h"

namespace orvane {
namespace {

const ToolOutput out;

struct Target {
    DWORD processId = 0;
    HANDLE process = nullptr;
};

DWORD findProcess(const std::string& exeName) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    DWORD found = 0;
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more && found == 0;
         more = Process32Next(snapshot, &entry)) {
        if (lstrcmpiA(entry.szExeFile, exeName.c_str()) == 0) found = entry.th32ProcessID;
    }
    CloseHandle(snapshot);
    return found;
}

HANDLE openConsoleDevice(const char* name) {
    return CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, 0, nullptr);
}

bool attach(const std::string& exeName, DWORD timeoutMs, Target& target) {
    return waitFor(
        [&] {
            const DWORD id = findProcess(exeName);
            if (id == 0) return false;
            FreeConsole();
            if (!AttachConsole(id)) return false;
            target.processId = id;
            target.process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
            return true;
        },
        timeoutMs);
}

std::string consoleTitle() {
    char title[1024] = {};
    GetConsoleTitleA(title, sizeof title);
    return title;
}

std::string hexByte(unsigned value) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text += digits[(value >> 4) & 0xF];
    text += digits[value & 0xF];
    return text;
}

std::string trimRight(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
    return text;
}

std::vector<std::string> readRows(HANDLE screen, SHORT width, SHORT height) {
    std::vector<std::string> rows;
    for (SHORT y = 0; y < height; ++y) {
        std::string row(static_cast<size_t>(width), ' ');
        DWORD got = 0;
        ReadConsoleOutputCharacterA(screen, &row[0], static_cast<DWORD>(width), COORD{0, y}, &got);
        rows.push_back(trimRight(row.substr(0, got)));
    }
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
}

bool showsRow(const std::string& wanted) {
    HANDLE screen = openConsoleDevice("CONOUT$");
    CONSOLE_SCREEN_BUFFER_INFO info{};
    bool found = false;
    if (GetConsoleScreenBufferInfo(screen, &info)) {
        for (const std::string& row : readRows(screen, info.dwSize.X, info.dwSize.Y))
            found = found || row == wanted;
    }
    CloseHandle(screen);
    return found;
}

void dump() {
    out.line("title: " + consoleTitle());
    HANDLE screen = openConsoleDevice("CONOUT$");
    HANDLE input = openConsoleDevice("CONIN$");
    DWORD mode = 0;
    if (GetConsoleMode(input, &mode)) out.line("input-mode: " + std::to_string(mode));
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(screen, &info)) {
        out.line("failed: GetConsoleScreenBufferInfo " + std::to_string(GetLastError()));
    } else {
        const SHORT width = info.dwSize.X;
        const SHORT height = info.dwSize.Y;
        out.line("buffer: " + std::to_string(width) + "x" + std::to_string(height));
        const SMALL_RECT& w = info.srWindow;
        out.line("window: " + std::to_string(w.Left) + "," + std::to_string(w.Top) + "-" +
                 std::to_string(w.Right) + "," + std::to_string(w.Bottom));
        out.line("cursor: " + std::to_string(info.dwCursorPosition.X) + "," +
                 std::to_string(info.dwCursorPosition.Y));
        out.line("text-attribute: " + hexByte(info.wAttributes));

        // Every cell's attribute, read a row at a time and summarised as the
        // values met, each with the first and last row that holds it.
        std::map<WORD, std::pair<SHORT, SHORT>> rowsByAttribute;
        for (SHORT y = 0; y < height; ++y) {
            std::vector<WORD> row(static_cast<size_t>(width));
            DWORD got = 0;
            ReadConsoleOutputAttribute(screen, row.data(), static_cast<DWORD>(width), COORD{0, y}, &got);
            for (DWORD x = 0; x < got; ++x) {
                auto place = rowsByAttribute.emplace(row[x], std::make_pair(y, y));
                place.first->second.second = y;
            }
        }
        std::string list;
        for (const auto& entry : rowsByAttribute) {
            list += (list.empty() ? "" : " ") + hexByte(entry.first) + "@" +
                    std::to_string(entry.second.first) + "-" + std::to_string(entry.second.second);
        }
        out.line("attributes: " + list);

        // The rows' text down to the last row that holds any.
        const std::vector<std::string> rows = readRows(screen, width, height);
        for (size_t y = 0; y < rows.size(); ++y) out.line("row " + std::to_string(y) + ": " + rows[y]);
    }
    CloseHandle(screen);
    CloseHandle(input);
    out.line("end-of-dump");
}

// Each character as a key press and release, as a keyboard would send it;
// the line ends with Enter.
bool typeLine(const std::string& text) {
    std::vector<INPUT_RECORD> keys;
    const std::string line = text + "\r";
    for (char character : line) {
        const SHORT scan = VkKeyScanA(character);
        const WORD virtualKey = character == '\r' ? WORD{VK_RETURN} : static_cast<WORD>(scan & 0xFF);
        for (int down = 1; down >= 0; --down) {
            INPUT_RECORD record{};
            record.EventType = KEY_EVENT;
            KEY_EVENT_RECORD& key = record.Event.KeyEvent;
            key.bKeyDown = down;
            key.wRepeatCount = 1;
            key.wVirtualKeyCode = virtualKey;
            key.wVirtualScanCode = static_cast<WORD>(MapVirtualKeyA(virtualKey, MAPVK_VK_TO_VSC));
            key.uChar.AsciiChar = character;
            keys.push_back(record);
        }
    }
    HANDLE input = openConsoleDevice("CONIN$");
    DWORD written = 0;
    const BOOL ok = WriteConsoleInputA(input, keys.data(), static_cast<DWORD>(keys.size()), &written);
    CloseHandle(input);
    return ok && written == keys.size();
}

int fail(const std::string& why) {
    out.line("failed: " + why);
    return 2;
}

int run(const std::vector<std::string>& args) {
    DWORD timeoutMs = 20000;
    Target target;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& step = args[i];
        const bool hasValue = i + 1 < args.size();
        if (step == "--timeout" && hasValue) {
            timeoutMs = static_cast<DWORD>(std::strtoul(args[++i].c_str(), nullptr, 10));
        } else if (step == "attach" && hasValue) {
            if (!attach(args[++i], timeoutMs, target)) return fail("attach " + args[i]);
            out.line("attached: " + std::to_string(target.processId));
        } else if (step == "title" && hasValue) {
            const std::string wanted = args[++i];
            if (!waitFor([&] { return consoleTitle() == wanted; }, timeoutMs)) {
                return fail("title is \"" + consoleTitle() + "\", not \"" + wanted + "\"");
            }
        } else if (step == "shows" && hasValue) {
            const std::string wanted = args[++i];
            if (!waitFor([&] { return showsRow(wanted); }, timeoutMs))
                return fail("no row reads \"" + wanted + "\"");
        } else if (step == "type" && hasValue) {
            if (!typeLine(args[++i])) return fail("WriteConsoleInputA " + std::to_string(GetLastError()));
        } else if (step == "dump") {
            dump();
        } else if (step == "enter") {
            if (!typeLine("")) return fail("WriteConsoleInputA " + std::to_string(GetLastError()));
        } else if (step == "gone") {
            if (target.process == nullptr) return fail("gone: nothing attached");
            if (WaitForSingleObject(target.process, timeoutMs) != WAIT_OBJECT_0) return fail("still running");
            DWORD code = 0;
            GetExitCodeProcess(target.process, &code);
            out.line("exit-code: " + std::to_string(code));
        } else {
            return fail("unknown step " + step);
        }
    }
    return 0;
}

}  // namespace
}  // namespace orvane

int main(int argc, char** argv) { return orvane::run(std::vector<std::string>(argv + 1, argv + argc)); }
