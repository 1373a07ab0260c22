/*
 * Runs JSON text through a configured scanner and returns what gets printed, either value by value
 * from a loop here or as the driver's whole output.
 */
#include "tests/app/json_test_support.h"

#include "app/demo_driver.h"
#include "app/json_parser.h"
#include "app/json_printer.h"
#include "orvane/scanner/token_scanner.h"
#include "orvane/support/error.h"

namespace orvane {

std::vector<std::string> readAllValues(const std::string& text) {
    TokenScanner scanner(text);
    configureScannerForJSON(scanner);
    JSONReader reader(scanner);
    std::vector<std::string> lines;
    while (true) {
        try {
            JSONElement* element = reader.read();
            if (element == nullptr) break;
            CoutCapture printed;
            printJSON(element);
            disposeJSON(element);
            lines.push_back(printed.text());
        } catch (ErrorException& caught) {
            // Reading goes on with the same scanner, so one bad value can give several lines:
            // arrays nested one level too deep around a 7 give the error, "7", then an error per
            // closing bracket.
            lines.push_back(caught.getMessage());
        }
    }
    return lines;
}

std::string printedByTheDriver(std::istream& input) {
    TokenScanner scanner;
    configureScannerForJSON(scanner);
    scanner.attachInput(input);
    CoutCapture printed;
    printEveryValue(scanner);
    return printed.text();
}

}  // namespace orvane
