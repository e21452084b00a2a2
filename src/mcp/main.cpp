// mosaro-mcp: the MCP server an AI assistant starts as a child process. One JSON-RPC
// message a line on standard input, one answer a line on standard output, nothing else on
// either; one start-up line on standard error.

#include <csignal>
#include <iostream>
#include <unistd.h>

#include "core/support/MosaroLog.hpp"
#include "mcp/MCPProgram.hpp"

int main() {
    using namespace mosaro;
    // Standard error carries the start-up line only; the core's log lines are dropped here.
    MosaroLog::setSink([](const LogRecord&) {});
    std::ios::sync_with_stdio(false);
    // A client that stops reading must not kill the server with SIGPIPE: a failed write is
    // dropped, as for a closed standard output, and the server still ends at end of input.
    std::signal(SIGPIPE, SIG_IGN);

    const MCPServer server(MCPProgram::environment());
    MCPProgram::writeAll(STDERR_FILENO, MCPProgram::startupLine());
    return MCPProgram::serve(std::cin, server,
                             [](std::string_view line) { MCPProgram::writeAll(STDOUT_FILENO, line); });
}
