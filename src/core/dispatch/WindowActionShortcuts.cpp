/*
 * Looks up the keyboard shortcut shown beside each window-action menu entry or command, and
 * reports which of those chords are held and so unavailable. A command's chord is always its first
 * binding in table order. The single-action calls scan the table through `binding` on each call.
 * The batch overloads for commands walk the table once and keep only the first binding per
 * command, so every path agrees on the chord. The WindowAction overload of `unavailable` calls
 * `binding` once per action, so its work grows with actions times bindings.
 */
#include "core/dispatch/WindowActionShortcuts.hpp"

#include <unordered_set>

namespace mosaro {

// Stops at the first match in table order, so a command bound several times yields the same
// binding that the batch overloads keep through `try_emplace`.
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

// Two actions with the same command each get that command's label; a duplicated action in
// `actions` gives one map entry.
std::map<WindowAction, std::string> WindowActionShortcuts::labels(const std::vector<WindowAction>& actions,
                                                                  const KeybindingTable& table) {
    // One pass over the table: the first binding seen for each command.
    std::unordered_map<Command, const ResolvedBinding*> firstByCommand;
    // `try_emplace` leaves an existing entry untouched, so each command keeps the first binding
    // met in table order.
    for (const auto& candidate : table.bindings()) firstByCommand.try_emplace(candidate.command, &candidate);

    std::map<WindowAction, std::string> out;
    for (WindowAction action : actions) {
        auto it = firstByCommand.find(command(action));
        if (it != firstByCommand.end()) out.try_emplace(action, it->second->shortcutLabel());
    }
    return out;
}

// Duplicate commands in `commands` collapse in the set; `try_emplace` keeps the label of the first
// matching binding.
std::unordered_map<Command, std::string> WindowActionShortcuts::labels(const std::vector<Command>& commands,
                                                                       const KeybindingTable& table) {
    const std::unordered_set<Command> wanted(commands.begin(), commands.end());
    std::unordered_map<Command, std::string> out;
    for (const auto& candidate : table.bindings()) {
        if (wanted.contains(candidate.command)) out.try_emplace(candidate.command, candidate.shortcutLabel());
    }
    return out;
}

std::set<WindowAction> WindowActionShortcuts::unavailable(const std::vector<WindowAction>& actions, const KeybindingTable& table,
                                                         const std::vector<UnavailableChord>& held) {
    std::set<WindowAction> out;
    // With no held chords, nothing is reported and the table is not searched.
    if (held.empty()) return out;
    // Only the first binding is checked, so a later binding of the same command on a free chord
    // does not clear the mark.
    for (WindowAction action : actions)
        if (auto shown = binding(action, table); shown && UnavailableChord::find(held, shown->modifiers, shown->keyCode))
            out.insert(action);
    return out;
}

std::unordered_set<Command> WindowActionShortcuts::unavailable(const std::vector<Command>& commands, const KeybindingTable& table,
                                                              const std::vector<UnavailableChord>& held) {
    std::unordered_set<Command> out;
    if (held.empty()) return out;
    // The chord shown for a command is its first binding, as in `labels`.
    const std::unordered_set<Command> wanted(commands.begin(), commands.end());
    std::unordered_set<Command> seen;
    for (const auto& candidate : table.bindings()) {
        // Skips commands not asked for; `seen.insert` fails for a command already met, so later
        // bindings of that command are never tested.
        if (!wanted.contains(candidate.command) || !seen.insert(candidate.command).second) continue;
        if (UnavailableChord::find(held, candidate.modifiers, candidate.keyCode)) out.insert(candidate.command);
    }
    return out;
}

}  // namespace mosaro
