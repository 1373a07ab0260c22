#include "app/piece_reading.h"

#include <istream>
#include <ostream>
#include <streambuf>

#include "app/json_element.h"
#include "app/json_parser.h"
#include "app/json_printer.h"
#include "orvane/scanner/token_scanner.h"
#include "orvane/support/error.h"

namespace orvane {

namespace {

// The piece's output, gathered in its string.
class PieceOutput : public std::streambuf {
public:
    explicit PieceOutput(std::string& target) : text(target) {}

protected:
    int_type overflow(int_type character) override {
        if (!traits_type::eq_int_type(character, traits_type::eof()))
            text += traits_type::to_char_type(character);
        return traits_type::not_eof(character);
    }
    std::streamsize xsputn(const char* bytes, std::streamsize count) override {
        text.append(bytes, static_cast<std::size_t>(count));
        return count;
    }

private:
    std::string& text;
};

}  // namespace

void readPiece(int descriptor, FileOffset start, FileOffset stopAt, const PieceWatch& watch,
               PieceReading& result) {
    PieceSource source(descriptor, start);
    if (stopAt >= 0 && watch.longValues != nullptr)
        source.watchPast(stopAt + watch.longValueReach, watch.longValues);
    std::istream input(&source);
    PieceOutput gathered(result.output);
    std::ostream output(&gathered);
    TokenScanner scanner;
    configureScannerForJSON(scanner);
    scanner.attachInput(input);
    JSONReader reader(scanner);
    try {
        while (true) {
            const int held = scanner.charactersHeldAtTokenStart();
            result.faultCut = result.output.size();
            if (held >= 0) {
                const FileOffset at = source.position() - held;
                if (stopAt >= 0 && at >= stopAt) {
                    result.stop = at;
                    break;
                }
                if (watch.giveUp != nullptr && watch.giveUp->load(std::memory_order_relaxed)) break;
                result.starts.push_back({at, result.output.size()});
            }
            // As the one-thread loop does (demo_driver.cpp).
            try {
                JSONElement* element = reader.read();
                if (element == nullptr) {
                    result.reachedEnd = true;
                    result.stop = source.position();
                    break;
                }
                printJSON(element, output);
                disposeJSON(element);
                output << '\n';
            } catch (ErrorException& caught) {
                output << caught.getMessage() << '\n';
            }
        }
    } catch (...) {
        result.fault = std::current_exception();
    }
    result.readFailure = source.failure();
    if (source.watchFired()) watch.longValues->fetch_sub(1);
}

}  // namespace orvane
