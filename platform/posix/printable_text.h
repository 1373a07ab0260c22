// Text of the program's that the terminal shows inside something of ours
// (the window title's escape sequence, a message box's frame): a control
// character there would end or break it, or send the terminal a sequence of
// its own, so each is shown as '?'.
#ifndef ORVANE_PLATFORM_POSIX_PRINTABLE_TEXT_H
#define ORVANE_PLATFORM_POSIX_PRINTABLE_TEXT_H

namespace orvane {

inline bool isControlCharacter(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

inline char printableCharacter(char c) { return isControlCharacter(c) ? '?' : c; }

}  // namespace orvane

#endif
