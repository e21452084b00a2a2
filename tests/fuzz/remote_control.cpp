// Fuzzes the remote-control URLs. Any URL text gives a command or an error, and an origin;
// the URL written for a command reads back as the same command and origin, whether the
// command came from a fuzzed URL, from fuzzed command text or is an unparsed exec line.

#include "core/dispatch/CommandParser.hpp"
#include "core/remote/RemoteControl.hpp"
#include "core/support/Text.hpp"
#include "fuzz/FuzzSupport.hpp"

using namespace mosaro;
using fuzz::check;

namespace {

// What a command survives a URL as: its canonical fields (a ratio keeps only hundredths).
void checkURLRoundTrip(const Command& c, const std::string& shown) {
    for (const auto origin : {RemoteControl::Origin::remoteControl, RemoteControl::Origin::mcp}) {
        const std::string url = RemoteControl::url(c, origin);
        const std::string where = shown + " -> " + fuzz::quoted(url);
        for (const char ch : url) {
            const auto u = static_cast<unsigned char>(ch);
            check(u > 0x20 && u < 0x7F, "a written URL is printable ASCII", where);
        }
        check(RemoteControl::origin(url) == origin, "a written URL keeps its origin", where);
        const auto back = RemoteControl::command(url);
        check(back.has_value(), "a written URL reads back", where + (back ? "" : " : " + back.error().description()));
        check(back->configFields() == c.configFields(), "a written URL gives the same command", where);
        if (c.kind != Command::Kind::setMasterRatio) check(*back == c, "a written URL gives an equal command", where);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const std::uint8_t mode = in.byte();
    const std::string_view rest = in.rest();
    const std::string shown = fuzz::quoted(rest);
    switch (mode % 3) {
        case 0: {
            (void)RemoteControl::origin(rest);
            const auto command = RemoteControl::command(rest);
            if (!command) {
                (void)command.error().description();
                return 0;
            }
            checkURLRoundTrip(*command, shown);
            break;
        }
        default:
            // Commands reach a URL from the configuration file or an MCP message, both UTF-8.
            if (!text::isValidUtf8(rest)) return 0;
            if (mode % 3 == 1) {
                if (const auto command = CommandParser::parseTail(rest)) checkURLRoundTrip(*command, shown);
            } else {
                // Free text in the argument, where every byte must survive percent-encoding.
                for (const std::string_view d : {"exec", "togglespecialworkspace", "movetoworkspace"}) {
                    if (const auto command = CommandParser::parse(d, rest)) checkURLRoundTrip(*command, shown);
                }
            }
            break;
    }
    return 0;
}
