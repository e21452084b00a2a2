/*
 * Provides the MCP server program's host callbacks and its standard-input loop. The callbacks read
 * the configuration and the status file afresh on every call and hand commands to the URL opener
 * as MCP-origin URLs. serve reads bounded lines through readLine, answers an oversized line with a
 * fixed error, skips blank lines, and writes each answer from the server with a line feed.
 * writeAll pushes bytes to a descriptor across partial writes.
 */
#include "mcp/MCPProgram.hpp"

#include <cerrno>
#include <string>
#include <unistd.h>

#include "core/config/ConfigLocation.hpp"
#include "core/config/ConfigParser.hpp"
#include "core/config/MosaroConfig.hpp"
#include "core/mcp/JSONValue.hpp"
#include "core/remote/RemoteControl.hpp"
#include "core/support/Text.hpp"
#include "mcp/URLOpener.hpp"

namespace mosaro {

bool MCPProgram::isEnabled() {
    const auto config = ConfigParser().parseContentsOf(ConfigLocation::fileInUse());
    // An unparseable configuration falls back to a default-constructed configuration's switch.
    if (!config) return MosaroConfig().general.mcpServerEnabled;
    return config->general.mcpServerEnabled;
}

std::optional<StatusSnapshot> MCPProgram::status() { return StatusSnapshot::read(StatusSnapshot::fileURL()); }

std::optional<std::string> MCPProgram::dispatch(const Command& command) {
    return URLOpener::open(RemoteControl::url(command, RemoteControl::Origin::mcp));
}

// Passes the three static functions as plain function pointers.
MCPEnvironment MCPProgram::environment() { return MCPEnvironment{&isEnabled, &status, &dispatch}; }

std::string MCPProgram::startupLine() { return "mosaro-mcp " + std::string(MCPServer::serverVersion) + " bereit\n"; }

namespace {

enum class LineRead { line, tooLong, end };

// Reads up to the next LF (or the end of input). At most `limit` bytes plus one for a CR
// before the LF are kept; the rest of a longer line is consumed and dropped, so that a
// single huge line never sits in memory whole.
LineRead readLine(std::istream& in, std::string& line, std::size_t limit) {
    line.clear();
    std::streambuf* buffer = in.rdbuf();
    // A stream without a buffer counts as ended input.
    if (buffer == nullptr) return LineRead::end;
    bool readAnything = false;
    bool dropped = false;
    while (true) {
        const int c = buffer->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            // End of input after some bytes returns that text as a final line without a line feed.
            if (!readAnything) return LineRead::end;
            break;
        }
        readAnything = true;
        if (c == '\n') break;
        // Keeps up to limit+1 bytes. With limit 3, "abc\r\n" keeps four bytes and loses the CR,
        // giving a line of 3; "abcd\n" keeps four and is too long.
        if (line.size() <= limit) {
            line.push_back(static_cast<char>(c));
        } else {
            dropped = true;
        }
    }
    if (dropped) return LineRead::tooLong;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line.size() > limit ? LineRead::tooLong : LineRead::line;
}

}  // namespace

std::string MCPProgram::tooLongAnswer() {
    return JSONValue(JSONValue::Object{
                         {"error", JSONValue::Object{{"code", MCPServer::ErrorCode::invalidRequest},
                                                     {"message", "Die Nachricht ist länger als 1 MiB und wurde "
                                                                 "verworfen."}}},
                         {"id", JSONValue()},
                         {"jsonrpc", "2.0"},
                     })
        .encodedLine();
}

int MCPProgram::serve(std::istream& in, const MCPServer& server,
                      const std::function<void(std::string_view)>& writeLine) {
    std::string line;
    while (true) {
        const LineRead read = readLine(in, line, maxMessageBytes);
        if (read == LineRead::end) break;
        // The loop goes on after an oversized line. The answer's id is null because the request
        // was never parsed.
        if (read == LineRead::tooLong) {
            writeLine(tooLongAnswer() + "\n");
            continue;
        }
        if (text::isBlank(line)) continue;
        // When handle yields nothing, nothing is written for that line.
        if (auto answer = server.handle(line)) {
            answer->push_back('\n');
            writeLine(*answer);
        }
    }
    return 0;
}

bool MCPProgram::writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // A partial write only drops the bytes it wrote. An interrupted call is retried, and any
        // other error gives false with the rest unwritten.
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace mosaro
