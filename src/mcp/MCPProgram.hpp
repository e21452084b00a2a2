#pragma once
// The MCP server program around the core server: the three host callbacks and the line
// loop on standard input and output.

#include <cstddef>
#include <functional>
#include <istream>
#include <optional>
#include <string>
#include <string_view>

#include "core/mcp/MCPServer.hpp"

namespace mosaro {

struct MCPProgram {
    // The mcp_server switch, read fresh from mosaro.conf; an unreadable file counts as off.
    static bool isEnabled();
    // status.json of the configuration directory, read fresh; nullopt on any failure.
    static std::optional<StatusSnapshot> status();
    // Delivers the command as an MCP-origin URL through the URL opener and waits for it.
    static std::optional<std::string> dispatch(const Command& command);
    static MCPEnvironment environment();

    // "mosaro-mcp 0.1.0 bereit" and a line feed.
    static std::string startupLine();

    // The longest message (one line, without its CR LF or LF) the loop hands over: far
    // beyond any real request, and a bound on what one line can cost in memory.
    static constexpr std::size_t maxMessageBytes = std::size_t{1} << 20;

    // The answer to a longer line: error -32600 with id null, as one encoded line.
    static std::string tooLongAnswer();

    // Answers every line of `in` until its end: blank lines (after trimming white space) are
    // skipped, every other line is handed over as read (without its CR LF or LF), and each
    // answer is passed to `writeLine` with its line feed. A line longer than
    // `maxMessageBytes` is read to its end without being kept and answered with
    // `tooLongAnswer()`. Returns the exit status, 0.
    static int serve(std::istream& in, const MCPServer& server,
                     const std::function<void(std::string_view)>& writeLine);

    // Writes all bytes to a file descriptor in as few writes as the system allows.
    static bool writeAll(int fd, std::string_view bytes);
};

}  // namespace mosaro
