// The scanner object: construction, input and options. How characters are
// read is in scanner/character_source.h.
#include "orvane/scanner/token_scanner.h"

#include <sstream>
#include <string>
#include <utility>

#include "scanner/ascii_classes.h"

namespace orvane {
inline namespace ORVANE_SCANNER_BUILD {

// Every constructor starts with no stream and the options off (the
// members' own initialisers), and only then attaches its input.
TokenScanner::TokenScanner() { attachInput(std::string()); }

TokenScanner::TokenScanner(std::string text) { attachInput(std::move(text)); }

TokenScanner::TokenScanner(std::istream& stream) { attachInput(stream); }

TokenScanner::~TokenScanner() {
    settleWindow();
    deleteOwnedInput();
}

void TokenScanner::deleteOwnedInput() {
    if (ownsInput) delete input;
    input = nullptr;
    ownsInput = false;
}

void TokenScanner::attachInput(std::string text) {
    settleWindow();
    deleteOwnedInput();
    ownsInput = true;
    inputText = std::move(text);
    input = new std::istringstream(inputText);
    startNewInput();
}

void TokenScanner::attachInput(std::istream& stream) {
    settleWindow();
    deleteOwnedInput();
    input = &stream;
    startNewInput();
}

// The look-ahead, the pushed-back tokens and the positions belong to the
// input they were read from.
void TokenScanner::startNewInput() {
    pushedBackChars.clear();
    pushedBackTokens.clear();
    pushedBackStarts.clear();
    readPoint = TokenPosition();
    lastStart = TokenPosition();
}

void TokenScanner::enableWhitespaceSkipping() { whitespaceSkipping = true; }
void TokenScanner::enableCommentSkipping() {
    commentSkipping = true;
    plainRules = false;
}
void TokenScanner::enableNumberScanning() { numberScanning = true; }
void TokenScanner::enableStringScanning() { stringScanning = true; }
void TokenScanner::enableTokenPositions() {
    positionsCounted = true;
    plainRules = false;
}

TokenPosition TokenScanner::tokenStart() const { return lastStart; }

void TokenScanner::addWordChars(const std::string& chars) { extraWordChars += chars; }

void TokenScanner::defineOperator(std::string op) {
    operators.insertWord(std::move(op));
    plainRules = false;
}

bool TokenScanner::isWordChar(char ch) const { return ascii::isWordCode(ascii::codeOf(ch), extraWordChars); }

}  // namespace ORVANE_SCANNER_BUILD
}  // namespace orvane
