#include "app/demo_driver.h"

#include <cstring>
#include <iostream>
#include <string>

#include "app/data_file.h"
#include "app/json_element.h"
#include "app/json_parser.h"
#include "app/json_printer.h"
#include "app/parallel_driver.h"
#include "orvane/support/error.h"
#include "support/program_name.h"

namespace orvane {

namespace {

const char* const dataFileName = "quorvel-primitive-data.txt";

}  // namespace

int applicationMain() {
    TokenScanner scanner;
    configureScannerForJSON(scanner);
    // Declared after the scanner, so it is destroyed first.
    DataFile dataFile(dataFileName);
    int piecesFailure = 0;
    PiecePlan plan;
    if (!planPieces(dataFile.openFile(), plan) ||
        !printEveryValueInPieces(dataFile.openFile(), plan, piecesFailure)) {
        scanner.attachInput(dataFile.stream());
        printEveryValue(scanner);
    }
    if (dataFile.missing()) {
        // Most often the program was started from another directory than
        // its data's: say where it looked.
        const std::string directory = currentDirectory();
        std::cerr << programMessagePrefix() << "no " << dataFileName << " in "
                  << (directory.empty() ? "the current directory" : directory) << std::endl;
        return 0;
    }
    const int failure = dataFile.failure() != 0 ? dataFile.failure() : piecesFailure;
    if (failure == 0) return 0;
    std::cerr << programMessagePrefix() << "cannot read " << dataFileName << ": " << std::strerror(failure)
              << std::endl;
    return 1;
}

void printEveryValue(TokenScanner& scanner) {
    JSONReader reader(scanner);
    while (true) {
        // A tree is printed only once it has been read completely, so an
        // error never leaves half a line behind.
        try {
            JSONElement* element = reader.read();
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
}

}  // namespace orvane
