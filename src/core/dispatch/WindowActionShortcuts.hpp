#pragma once
// The keyboard shortcut shown beside each entry of the window-action menu and its arrange
// page. For a command, the first binding in table order (ascending modifiers, then key
// code) that carries an equal command is the one shown; a command nobody binds has none.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/dispatch/Command.hpp"
#include "core/dispatch/WindowAction.hpp"
#include "core/keys/KeybindingTable.hpp"
#include "core/keys/UnavailableChord.hpp"

namespace mosaro {

struct WindowActionShortcuts {
    static std::optional<ResolvedBinding> binding(WindowAction action, const KeybindingTable& table);
    // The binding's shortcut label, e.g. "Alt+Umschalt+Q".
    static std::optional<std::string> label(WindowAction action, const KeybindingTable& table);
    // Labels of the given actions; actions without a binding are missing.
    static std::map<WindowAction, std::string> labels(const std::vector<WindowAction>& actions,
                                                      const KeybindingTable& table);
    // Labels of the given commands; commands without a binding are missing.
    static std::unordered_map<Command, std::string> labels(const std::vector<Command>& commands,
                                                           const KeybindingTable& table);
    // Of the given actions or commands, those whose shown chord never reaches Mosaro (it is
    // in `held`): the menu marks them as the key-binding views do.
    static std::set<WindowAction> unavailable(const std::vector<WindowAction>& actions, const KeybindingTable& table,
                                              const std::vector<UnavailableChord>& held);
    static std::unordered_set<Command> unavailable(const std::vector<Command>& commands, const KeybindingTable& table,
                                                   const std::vector<UnavailableChord>& held);
};

}  // namespace mosaro
