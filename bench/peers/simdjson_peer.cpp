// Benchmark peer: reads concatenated JSON values from standard input with
// simdjson and prints each one compact, keys sorted, on a line of its own.
// simdjson parses a stream of values from one buffer, so the whole input is
// read first; its values keep members in input order, so the members of
// every object are sorted before they are written.
#include <simdjson.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Gathers output in memory and writes it to stdout in large pieces; the destructor writes what is
// left. Copying is deleted because two copies would each write the same pending text.
class Output {
public:
    ~Output() { flush(); }
    Output() = default;
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    void put(char c) { text_ += c; }
    void put(std::string_view s) { text_.append(s.data(), s.size()); }
    template <class Number>
    void number(Number n) {
        // 32 characters are enough for the shortest round-trip form of a double (at most 24, as in
        // -2.2250738585072014e-308) and for 64-bit integers (at most 20).
        char digits[32];
        const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
        text_.append(digits, end);
    }
    void string(std::string_view s) {
        static const char hex[] = "0123456789abcdef";
        text_ += '"';
        for (const char c : s) {
            // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and pass the test
            // below for control characters.
            const auto u = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                text_ += '\\';
                text_ += c;
            } else if (u < 0x20) {
                text_ += "\\u00";
                text_ += hex[u >> 4];
                text_ += hex[u & 15];
            } else {
                text_ += c;
            }
        }
        text_ += '"';
    }
    void endValue() {
        text_ += '\n';
        // Checked only between values, so the buffer can grow past 65536 bytes by the length of
        // one value.
        if (text_.size() >= (1 << 16)) flush();
    }
    void flush() {
        std::fwrite(text_.data(), 1, text_.size(), stdout);
        text_.clear();
    }

private:
    std::string text_;
};

void writeSorted(simdjson::dom::element value, Output& out) {
    using simdjson::dom::element_type;
    switch (value.type()) {
        case element_type::OBJECT: {
            // The keys are views into the parser's own storage, so they must be written before the
            // next document is parsed.
            std::vector<std::pair<std::string_view, simdjson::dom::element>> members;
            for (const auto member : simdjson::dom::object(value))
                members.emplace_back(member.key, member.value);
            // Compares keys alone, byte by byte, so "B" sorts before "a". Members with equal keys
            // are all kept, in no fixed order among themselves.
            std::sort(members.begin(), members.end(),
                      [](const auto& a, const auto& b) { return a.first < b.first; });
            out.put('{');
            bool first = true;
            for (const auto& [key, item] : members) {
                if (!first) out.put(',');
                first = false;
                out.string(key);
                out.put(':');
                writeSorted(item, out);
            }
            out.put('}');
            break;
        }
        case element_type::ARRAY: {
            out.put('[');
            bool first = true;
            for (const auto item : simdjson::dom::array(value)) {
                if (!first) out.put(',');
                first = false;
                writeSorted(item, out);
            }
            out.put(']');
            break;
        }
        case element_type::STRING:
            // The parser has already decoded the escapes, so string() has to put them back.
            out.string(std::string_view(value));
            break;
        case element_type::INT64:
            out.number(int64_t(value));
            break;
        // Only integers above the int64_t range get this type, for example 9223372036854775808.
        case element_type::UINT64:
            out.number(uint64_t(value));
            break;
        case element_type::DOUBLE:
            out.number(double(value));
            break;
        case element_type::BOOL:
            out.put(bool(value) ? "true" : "false");
            break;
        case element_type::NULL_VALUE:
            out.put("null");
            break;
    }
}

}  // namespace

int main() {
    std::string input;
    {
        std::vector<char> block(1 << 20);
        size_t got = 0;
        while ((got = std::fread(block.data(), 1, block.size(), stdin)) > 0) input.append(block.data(), got);
    }
    // The parser may read a little past the end of its input, so it needs this padded copy.
    const simdjson::padded_string buffer(input);
    input = std::string();

    // A batch must hold the largest value: start at the library's default
    // and, on a value larger than the batch, go on from it with a larger one.
    simdjson::dom::parser parser;
    size_t batch = simdjson::dom::DEFAULT_BATCH_SIZE;
    size_t offset = 0;
    Output out;
    // Each pass parses from offset with the current batch size; empty input skips the loop and
    // prints nothing.
    while (offset < buffer.size()) {
        simdjson::dom::document_stream values;
        auto error = parser.parse_many(buffer.data() + offset, buffer.size() - offset, batch).get(values);
        bool tooLarge = false;
        for (auto value : values) {
            simdjson::dom::element element;
            error = value.get(element);
            // The next value does not fit in the batch. Those before it are already written, so
            // this is a reason to resume and not a failure.
            if (error == simdjson::CAPACITY) {
                tooLarge = true;
                break;
            }
            if (error) break;
            // Written at once, because moving on to the next document reuses the parser's storage
            // behind element.
            writeSorted(element, out);
            out.endValue();
        }
        if (error && !tooLarge) {
            // Hands the values read so far to stdout before the message goes out.
            out.flush();
            std::fprintf(stderr, "parse error: %s\n", simdjson::error_message(error));
            return 1;
        }
        if (!tooLarge) break;
        // Moves past the bytes already consumed, so no value is printed twice: with 5000000 bytes
        // left and 3000000 unparsed, offset grows by 2000000. The larger batch is kept for later
        // passes; from 1000000, three doublings make room for a value of 5000000 bytes.
        offset += values.size_in_bytes() - values.truncated_bytes();
        batch *= 2;
    }
    return 0;
}
