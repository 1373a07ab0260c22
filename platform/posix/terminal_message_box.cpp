/*
 * Builds a message box as one string of framed rows and hands it to the console in a single call.
 * Caption and text are split into printable lines first, because the longest line sets the width
 * of the frame. The wait for Enter comes last and is skipped when nobody can answer.
 */
#include "platform/posix/terminal_message_box.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/posix/printable_text.h"
#include "platform/posix/terminal_session.h"

namespace orvane {

namespace {

const char* const dismissHint = "[ OK ]  press Enter";

// The text's lines, each control character shown as '?'.
std::vector<std::string> printableLines(const std::string& text) {
    // Starting with one line gives empty text one empty row, and "a\n" two rows.
    std::vector<std::string> lines(1);
    for (const char c : text) {
        if (c == '\n') {
            lines.emplace_back();
        } else if (c != '\r') {
            lines.back() += printableCharacter(c);
        }
    }
    return lines;
}

// The block as it is drawn, starting on a line of its own.
std::string frameMessageBox(const std::string& caption, const std::string& text) {
    const std::vector<std::string> captionLines = printableLines(caption);
    const std::vector<std::string> textLines = printableLines(text);
    std::size_t width = std::string(dismissHint).size();
    for (const std::string& line : captionLines) width = std::max(width, line.size());
    for (const std::string& line : textLines) width = std::max(width, line.size());

    // With the 19-character hint as the longest line, 21 dashes and two corners make 23, the
    // length of a row with its borders.
    const std::string rule = "+" + std::string(width + 2, '-') + "+\n";
    const auto row = [width](const std::string& line) {
        // The subtraction is unsigned, so no line may be longer than width.
        return "| " + line + std::string(width - line.size(), ' ') + " |\n";
    };
    std::string block = "\n" + rule;
    for (const std::string& line : captionLines) block += row(line);
    block += rule;
    for (const std::string& line : textLines) block += row(line);
    block += row("");
    block += row(std::string(width - std::string(dismissHint).size(), ' ') + dismissHint);
    block += rule;
    return block;
}

}  // namespace

bool showTerminalMessageBox(const char* caption, const char* text) {
    if (consoleDescriptor() < 0) return false;
    const std::string block = frameMessageBox(caption, text);
    writeToConsole(block.data(), block.size());
    if (consoleInputAvailable()) waitForEnter();
    return true;
}

}  // namespace orvane
