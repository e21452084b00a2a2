#pragma once
// The built-in binding sets a user selects with `profile` in the keybinds section. The
// application shortcuts run the program commands of that same section, so the lists are
// built fresh from it on every call; a changed setting applies at the next load.
//
// Every spec carries the origin `profile` and a note for the cheat sheet and the
// settings. Key names stay exactly as listed (e.g. "Return", "comma", "left"); a user line
// such as "SUPER, return" still replaces "SUPER, Return" because spec ids upper-case keys.

#include <vector>

#include "core/config/KeybindingProfileKind.hpp"
#include "core/config/MosaroConfig.hpp"
#include "core/keys/KeybindingSpec.hpp"

namespace mosaro {

struct KeybindingProfile {
    // hyprland → hyprlandDefaults, omarchy → omarchyDefaults, custom → nothing.
    static std::vector<KeybindingSpec> specs(KeybindingProfileKind kind, const MosaroConfig::Keybinds& apps);
    // 21 own rows, the workspace digits, the layout digits, then 8 swap and resize rows (56).
    static std::vector<KeybindingSpec> hyprlandDefaults(const MosaroConfig::Keybinds& apps);
    // 38 own rows, then the workspace digits and the layout digits (65).
    static std::vector<KeybindingSpec> omarchyDefaults(const MosaroConfig::Keybinds& apps);
    // SUPER d → workspace n and SUPER SHIFT d → move window to workspace n, for d = 0…9
    // in that order, n = 10 for the digit 0 (20 specs).
    static std::vector<KeybindingSpec> workspaceDigits();
    // SUPER CTRL p → layout p, one per layout in declaration order (7 specs).
    static std::vector<KeybindingSpec> layoutDigits();
};

}  // namespace mosaro
