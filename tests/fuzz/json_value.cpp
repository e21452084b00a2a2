// Fuzzes the JSON reader: any bytes give a value or none, never a crash however deep or
// broken; a value that was read encodes to one compact line and to an indented text, and
// both read back as the same value.

#include "core/mcp/JSONValue.hpp"
#include "fuzz/FuzzSupport.hpp"

using namespace mosaro;
using fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto value = JSONValue::decode(bytes);
    if (!value) return 0;
    const std::string shown = fuzz::quoted(bytes.substr(0, 600));
    const std::string line = value->encodedLine();
    check(line.find('\n') == std::string::npos, "the compact form is one line", shown);
    const auto fromLine = JSONValue::decode(line);
    check(fromLine.has_value() && *fromLine == *value, "the compact form reads back", shown + " -> " + fuzz::quoted(line));
    check(fromLine->encodedLine() == line, "the compact form is a fixed point", shown);
    const auto fromPretty = JSONValue::decode(value->prettyString());
    check(fromPretty.has_value() && *fromPretty == *value, "the indented form reads back", shown);
    return 0;
}
