// Fuzzes the status file reader: any bytes give a status or none, and a status that was read
// writes back to a file that reads as the same status.

#include <sstream>

#include "core/mcp/JSONValue.hpp"
#include "core/remote/StatusSnapshot.hpp"
#include "fuzz/FuzzSupport.hpp"

using namespace mosaro;
using fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto json = JSONValue::decode(bytes);
    if (!json) return 0;
    const auto status = StatusSnapshot::decode(*json);
    if (!status) return 0;
    const std::string shown = fuzz::quoted(bytes.substr(0, 600));
    std::ostringstream printed;
    printed << *status;

    const auto file = status->encoded();
    check(file.has_value(), "a status that was read can be written", shown);
    const auto reread = JSONValue::decode(*file);
    check(reread.has_value(), "a written status is JSON", shown);
    const auto again = StatusSnapshot::decode(*reread);
    check(again.has_value(), "a written status reads back", shown + " -> " + fuzz::quoted(*file));
    check(*again == *status, "a written status reads back unchanged", shown + " -> " + fuzz::quoted(*file));
    check(again->json() == status->json(), "the same status gives the same tree", shown);
    return 0;
}
