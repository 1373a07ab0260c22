// Benchmark peer: reads concatenated JSON values from standard input with
// RapidJSON and prints each one compact, keys sorted, on a line of its own.
// RapidJSON keeps members in input order, so the writer is fed the members of
// every object in sorted order.
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/filereadstream.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

// Orders names by unsigned bytes. The lengths are passed explicitly, so a name with a zero byte
// inside is still compared in full.
bool nameLess(const rapidjson::Value::ConstMemberIterator& a,
              const rapidjson::Value::ConstMemberIterator& b) {
    const rapidjson::SizeType la = a->name.GetStringLength();
    const rapidjson::SizeType lb = b->name.GetStringLength();
    const int c = std::memcmp(a->name.GetString(), b->name.GetString(), std::min(la, lb));
    // When the common part is equal the shorter name goes first: "id" before "ids".
    return c != 0 ? c < 0 : la < lb;
}

void writeSorted(const rapidjson::Value& value, Writer& writer) {
    if (value.IsObject()) {
        // Iterators are sorted instead of the members, since the value is const and its members
        // cannot be moved.
        std::vector<rapidjson::Value::ConstMemberIterator> members;
        members.reserve(value.MemberCount());
        for (auto it = value.MemberBegin(); it != value.MemberEnd(); ++it) members.push_back(it);
        std::sort(members.begin(), members.end(), nameLess);
        writer.StartObject();
        for (const auto& m : members) {
            writer.Key(m->name.GetString(), m->name.GetStringLength());
            writeSorted(m->value, writer);
        }
        writer.EndObject();
    } else if (value.IsArray()) {
        writer.StartArray();
        for (const auto& item : value.GetArray()) writeSorted(item, writer);
        writer.EndArray();
    } else {
        value.Accept(writer);
    }
}

bool isBlank(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

}  // namespace

int main() {
    // Static, so the 64 KiB are not taken from the stack.
    static char readBuffer[1 << 16];
    rapidjson::FileReadStream in(stdin, readBuffer, sizeof readBuffer);
    rapidjson::StringBuffer out;
    Writer writer(out);
    for (;;) {
        while (isBlank(in.Peek())) in.Take();
        // The stream gives '\0' once the input is used up.
        if (in.Peek() == '\0') break;
        rapidjson::Document document;
        // The flag stops the parse after one complete value and leaves the rest for the next
        // round. Without it, a second value behind the first would be a parse error.
        document.ParseStream<rapidjson::kParseStopWhenDoneFlag>(in);
        if (document.HasParseError()) {
            std::fprintf(stderr, "parse error at %zu: %s\n", document.GetErrorOffset(),
                         rapidjson::GetParseError_En(document.GetParseError()));
            return 1;
        }
        // A writer takes a single root value, so it must be reset before each one. The text
        // already gathered in the buffer stays.
        writer.Reset(out);
        writeSorted(document, writer);
        out.Put('\n');
        // Output goes out in batches of at least 64 KiB, checked only between values, so one large
        // value can take the buffer well past that.
        if (out.GetSize() >= (1 << 16)) {
            std::fwrite(out.GetString(), 1, out.GetSize(), stdout);
            out.Clear();
        }
    }
    // Writes what is left from the last batch, which stayed under the limit.
    std::fwrite(out.GetString(), 1, out.GetSize(), stdout);
    return 0;
}
