// stringToInteger on arbitrary text, against two plain references: the C
// library's strtoll with a range check, and a string stream's formatted
// extraction. All three must agree on whether the text is legal and on its
// value, and a rejection must carry the fixed message quoting the text.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "fuzz/fuzz_check.h"
#include "orvane/support/error.h"
#include "orvane/support/integer_conversion.h"

namespace {

struct Verdict {
    bool legal = false;
    int value = 0;
};

bool isBlank(char ch) {
    const auto byte = static_cast<unsigned char>(ch);
    return byte == ' ' || (byte >= '\t' && byte <= '\r');
}

// strtoll stops at the first NUL, so where it stopped is measured in the
// text itself: only blanks may follow, up to the text's real end.
Verdict byStrtoll(const std::string& text) {
    Verdict verdict;
    const char* begin = text.c_str();
    char* stop = nullptr;
    errno = 0;
    const long long value = std::strtoll(begin, &stop, 10);
    if (stop == begin || errno == ERANGE || value < INT32_MIN || value > INT32_MAX) return verdict;
    std::size_t rest = static_cast<std::size_t>(stop - begin);
    while (rest < text.size() && isBlank(text[rest])) ++rest;
    verdict.legal = rest == text.size();
    verdict.value = static_cast<int>(value);
    return verdict;
}

Verdict byStream(const std::string& text) {
    Verdict verdict;
    std::istringstream in(text);
    int value = 0;
    if (!(in >> value)) return verdict;
    in >> std::ws;
    verdict.legal = in.eof();
    verdict.value = value;
    return verdict;
}

Verdict byStringToInteger(const std::string& text) {
    Verdict verdict;
    try {
        verdict.value = orvane::stringToInteger(text);
        verdict.legal = true;
    } catch (const orvane::ErrorException& e) {
        orvane::fuzzCheck(e.getMessage() == "stringToInteger: Illegal integer format (" + text + ")", [&] {
            return "message for " + orvane::visible(text) + ": " + orvane::visible(e.getMessage());
        });
    }
    return verdict;
}

bool same(const Verdict& a, const Verdict& b) {
    return a.legal == b.legal && (!a.legal || a.value == b.value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    orvane::throwErrors = true;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const Verdict got = byStringToInteger(text);
    const Verdict reference = byStrtoll(text);
    orvane::fuzzCheck(same(reference, byStream(text)),
                      [&] { return "the references disagree on " + orvane::visible(text); });
    orvane::fuzzCheck(same(got, reference), [&] {
        return "stringToInteger differs from strtoll on " + orvane::visible(text) + ": " +
               (got.legal ? std::to_string(got.value) : "rejected");
    });
    return 0;
}
