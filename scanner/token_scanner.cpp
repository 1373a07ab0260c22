// The scanner object: construction, input, options and the character layer.
#include "scanner/token_scanner.h"

#include <sstream>
#include <string>
#include <utility>

#include "scanner/ascii_classes.h"

namespace orvane {

TokenScanner::TokenScanner()
    : input(nullptr),
      ownsInput(false),
      whitespaceSkipping(false),
      commentSkipping(false),
      numberScanning(false),
      stringScanning(false) {
    attachInput(std::string());
}

TokenScanner::TokenScanner(std::string text)
    : input(nullptr),
      ownsInput(false),
      whitespaceSkipping(false),
      commentSkipping(false),
      numberScanning(false),
      stringScanning(false) {
    attachInput(std::move(text));
}

TokenScanner::TokenScanner(std::istream& stream)
    : input(nullptr),
      ownsInput(false),
      whitespaceSkipping(false),
      commentSkipping(false),
      numberScanning(false),
      stringScanning(false) {
    attachInput(stream);
}

TokenScanner::~TokenScanner() { deleteOwnedInput(); }

void TokenScanner::deleteOwnedInput() {
    if (ownsInput) delete input;
    input = nullptr;
    ownsInput = false;
}

void TokenScanner::attachInput(std::string text) {
    deleteOwnedInput();
    ownsInput = true;
    inputText = std::move(text);
    input = new std::istringstream(inputText);
    pushedBackChars.clear();
    pushedBackTokens.clear();
}

void TokenScanner::attachInput(std::istream& stream) {
    deleteOwnedInput();
    input = &stream;
    pushedBackChars.clear();
    pushedBackTokens.clear();
}

void TokenScanner::enableWhitespaceSkipping() { whitespaceSkipping = true; }
void TokenScanner::enableCommentSkipping() { commentSkipping = true; }
void TokenScanner::enableNumberScanning() { numberScanning = true; }
void TokenScanner::enableStringScanning() { stringScanning = true; }

void TokenScanner::addWordChars(std::string chars) { extraWordChars += chars; }

void TokenScanner::defineOperator(std::string op) { operators.insertWord(std::move(op)); }

bool TokenScanner::isWordChar(char ch) const { return isWordCode(ascii::codeOf(ch)); }

bool TokenScanner::isWordCode(int ch) const {
    if (ascii::isLetter(ch) || ascii::isDigit(ch)) return true;
    if (ch < 0) return false;
    for (const char extra : extraWordChars) {
        if (ascii::codeOf(extra) == ch) return true;
    }
    return false;
}

// Look-ahead given back is served first, so no character is read from the
// stream twice. The stream's unformatted get() hands back the byte as
// 0-255, or its end-of-file value when it is exhausted or cannot be read.
int TokenScanner::readChar() {
    if (!pushedBackChars.isEmpty()) return pushedBackChars.pop();
    const std::istream::int_type ch = input->get();
    if (std::istream::traits_type::eq_int_type(ch, std::istream::traits_type::eof())) return -1;
    return ascii::codeOf(std::istream::traits_type::to_char_type(ch));
}

void TokenScanner::unreadChar(int ch) { pushedBackChars.push(ch); }

}  // namespace orvane
