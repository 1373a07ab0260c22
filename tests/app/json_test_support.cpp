#include "tests/app/json_test_support.h"

#include "app/json_parser.h"
#include "app/json_printer.h"
#include "support/error.h"

namespace orvane {

void configureLikeTheDemo(TokenScanner& scanner) {
    scanner.enableWhitespaceSkipping();
    scanner.enableNumberScanning();
    scanner.enableStringScanning();
}

std::vector<std::string> readAllValues(const std::string& text) {
    TokenScanner scanner(text);
    configureLikeTheDemo(scanner);
    std::vector<std::string> lines;
    while (true) {
        try {
            JSONElement* element = parseJSON(scanner);
            if (element == nullptr) break;
            CoutCapture printed;
            printJSON(element);
            disposeJSON(element);
            lines.push_back(printed.text());
        } catch (ErrorException& caught) {
            lines.push_back(caught.getMessage());
        }
    }
    return lines;
}

}  // namespace orvane
