#include "app/demo_driver.h"

#include <fstream>
#include <iostream>

#include "app/json_element.h"
#include "app/json_parser.h"
#include "app/json_printer.h"
#include "scanner/token_scanner.h"
#include "support/error.h"

namespace orvane {

int applicationMain() {
    TokenScanner scanner;
    configureScannerForJSON(scanner);
    // Declared after the scanner, so it is destroyed first. A file that
    // failed to open simply yields no tokens.
    std::ifstream dataFile("quorvel-primitive-data.txt");
    scanner.attachInput(dataFile);
    while (true) {
        // A tree is printed only once it has been read completely, so an
        // error never leaves half a line behind.
        try {
            JSONElement* element = parseJSON(scanner);
            if (element == nullptr) break;
            printJSON(element);
            disposeJSON(element);
            std::cout << std::endl;
        } catch (ErrorException& caught) {
            std::cout << caught.getMessage() << std::endl;
        }
    }
    std::cout << std::endl;
    std::cout << "Everything's been read in and printed out." << std::endl;
    return 0;
}

}  // namespace orvane
