#pragma once
// What the MCP server needs from its host: the on/off switch, the published status and the
// delivery of a command to the running application. The server calls them synchronously.

#include <functional>
#include <optional>
#include <string>

#include "core/dispatch/Command.hpp"
#include "core/remote/StatusSnapshot.hpp"

namespace mosaro {

struct MCPEnvironment {
    // Whether the mcp_server switch of the configuration file is on right now.
    std::function<bool()> isEnabled;
    // The last published status; nullopt when there is none.
    std::function<std::optional<StatusSnapshot>()> status;
    // Hands the command over: nullopt when handed over (not confirmed), else the reason.
    std::function<std::optional<std::string>(const Command&)> dispatch;
};

}  // namespace mosaro
