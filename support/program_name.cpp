/*
 * Cuts a path down to a message prefix, kept in one static string that later calls return by
 * reference.
 */
#include "support/program_name.h"

namespace orvane {

namespace {

std::string& prefix() {
    static std::string text;
    return text;
}

}  // namespace

void setProgramName(const char* path) {
    const std::string text = path != nullptr ? path : "";
    // Either slash separates: "bin\tool" gives "tool: ", while "bin/" leaves an empty name and so
    // an empty prefix.
    const std::string::size_type slash = text.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
    prefix() = name.empty() ? "" : name + ": ";
}

const std::string& programMessagePrefix() { return prefix(); }

}  // namespace orvane
