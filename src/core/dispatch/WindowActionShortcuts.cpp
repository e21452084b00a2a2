#include "core/dispatch/WindowActionShortcuts.hpp"

#include <unordered_set>

namespace mosaro {

std::optional<ResolvedBinding> WindowActionShortcuts::binding(WindowAction action, const KeybindingTable& table) {
    const Command wanted = command(action);
    for (const auto& candidate : table.bindings()) {
        if (candidate.command == wanted) return candidate;
    }
    return std::nullopt;
}

std::optional<std::string> WindowActionShortcuts::label(WindowAction action, const KeybindingTable& table) {
    if (auto found = binding(action, table)) return found->shortcutLabel();
    return std::nullopt;
}

std::map<WindowAction, std::string> WindowActionShortcuts::labels(const std::vector<WindowAction>& actions,
                                                                  const KeybindingTable& table) {
    // One pass over the table: the first binding seen for each command.
    std::unordered_map<Command, const ResolvedBinding*> firstByCommand;
    for (const auto& candidate : table.bindings()) firstByCommand.try_emplace(candidate.command, &candidate);

    std::map<WindowAction, std::string> out;
    for (WindowAction action : actions) {
        auto it = firstByCommand.find(command(action));
        if (it != firstByCommand.end()) out.try_emplace(action, it->second->shortcutLabel());
    }
    return out;
}

std::unordered_map<Command, std::string> WindowActionShortcuts::labels(const std::vector<Command>& commands,
                                                                       const KeybindingTable& table) {
    const std::unordered_set<Command> wanted(commands.begin(), commands.end());
    std::unordered_map<Command, std::string> out;
    for (const auto& candidate : table.bindings()) {
        if (wanted.contains(candidate.command)) out.try_emplace(candidate.command, candidate.shortcutLabel());
    }
    return out;
}

}  // namespace mosaro
