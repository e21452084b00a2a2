#pragma once
// The commands an MCP client may not send. The application's URL gate applies the same
// policy to every URL it admits.

#include <optional>
#include <string>
#include <vector>

#include "core/dispatch/Command.hpp"

namespace mosaro {

struct MCPPolicy {
    // The German refusal text for exec, exit and killactive; nullopt for every other command.
    static std::optional<std::string> rejection(const Command& command);
    static bool isAllowed(const Command& command) { return !rejection(command); }
    // The featured remote-control commands without the refused ones, order kept.
    static std::vector<Command> offeredCommands();
};

}  // namespace mosaro
