/*
 * Decides which commands MCP clients may not send, and filters the featured remote-control
 * commands down to the permitted ones.
 */
#include "core/mcp/MCPPolicy.hpp"

#include "core/remote/RemoteControl.hpp"

namespace mosaro {

std::optional<std::string> MCPPolicy::rejection(const Command& command) {
    switch (command.kind) {
        case Command::Kind::exec:
            return "exec ist über MCP gesperrt: Der Server ordnet Fenster an, er startet keine Programme.";
        case Command::Kind::exit:
            return "exit ist über MCP gesperrt: Mosaro lässt sich nur am Rechner selbst beenden.";
        case Command::Kind::killActive:
            return "killactive ist über MCP gesperrt: Ein geschlossenes Fenster lässt sich nicht zurückholen.";
        default: return std::nullopt;
    }
}

std::vector<Command> MCPPolicy::offeredCommands() {
    auto list = RemoteControl::featuredCommands();
    // isAllowed is just the negation of rejection, so this list and the refusals in deliver cannot
    // disagree.
    std::erase_if(list, [](const Command& c) { return !isAllowed(c); });
    return list;
}

}  // namespace mosaro
