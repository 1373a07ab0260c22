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

// The piece's output, gathered in its current segment, which goes to the
// sink once it holds a segment's worth. The printer hands its text on in
// pieces of up to 64 KiB, so room for two is kept and never grown.
class PieceOutput : public std::streambuf {
public:
    PieceOutput(PieceSegment& current, SegmentSink& sink) : segment(current), target(sink) { makeRoom(); }

    void handOn() {
        target.take(segment);
        segment = PieceSegment();
        makeRoom();
    }

protected:
    int_type overflow(int_type character) override {
        if (!traits_type::eq_int_type(character, traits_type::eof())) {
            segment.output += traits_type::to_char_type(character);
            handOnWhenFull();
        }
        return traits_type::not_eof(character);
    }
    std::streamsize xsputn(const char* bytes, std::streamsize count) override {
        segment.output.append(bytes, static_cast<std::size_t>(count));
        handOnWhenFull();
        return count;
    }

private:
    void handOnWhenFull() {
        if (segment.output.size() >= PieceSegment::kOutputBytes) handOn();
    }

    void makeRoom() { segment.output.reserve(2 * PieceSegment::kOutputBytes); }

    PieceSegment& segment;
    SegmentSink& target;
};

}  // namespace

PieceEnd readPiece(int descriptor, FileOffset start, FileOffset stopAt, const PieceWatch& watch,
                   SegmentSink& sink) {
    PieceEnd end;
    PieceSource source(descriptor, start);
    if (stopAt >= 0 && watch.longValue != nullptr)
        source.watchPast(stopAt + watch.longValueReach, watch.longValue);
    std::istream input(&source);
    PieceSegment segment;
    PieceOutput gathered(segment, sink);
    std::ostream output(&gathered);
    TokenScanner scanner;
    configureScannerForJSON(scanner);
    scanner.attachInput(input);
    JSONReader reader(scanner);
    try {
        while (true) {
            const int held = scanner.charactersHeldAtTokenStart();
            if (held >= 0) {
                const FileOffset at = source.position() - held;
                if (stopAt >= 0 && at >= stopAt) {
                    end.stop = at;
                    break;
                }
                if (watch.giveUp != nullptr && watch.giveUp->load(std::memory_order_relaxed)) break;
                segment.starts.push_back({at, segment.output.size()});
            }
            // As the one-thread loop does (demo_driver.cpp).
            try {
                JSONElement* element = reader.read();
                if (element == nullptr) {
                    end.reachedEnd = true;
                    end.stop = source.position();
                    break;
                }
                printJSON(element, output);
                disposeJSON(element);
                output << '\n';
            } catch (ErrorException& caught) {
                output << caught.getMessage() << '\n';
            }
        }
        gathered.handOn();
    } catch (...) {
        end.fault = std::current_exception();
        // What was printed before the fault counts, as it would have reached
        // standard output in the one-thread loop.
        try {
            gathered.handOn();
        } catch (...) {
        }
    }
    end.readFailure = source.failure();
    if (source.watchFired()) watch.longValue->ended();
    return end;
}

}  // namespace orvane
