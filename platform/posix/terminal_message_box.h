// Message boxes on a terminal: a framed block with the caption and the
// text, dismissed with Enter.
#ifndef ORVANE_PLATFORM_POSIX_TERMINAL_MESSAGE_BOX_H
#define ORVANE_PLATFORM_POSIX_TERMINAL_MESSAGE_BOX_H

namespace orvane {

// Draws the block on the console and waits until Enter is pressed there.
// Without a console nothing is drawn; without a person to press Enter
// nothing waits. True when the block was drawn.
bool showTerminalMessageBox(const char* caption, const char* text);

}  // namespace orvane

#endif
