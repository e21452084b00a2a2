#pragma once
// The built-in binding profiles a user picks with `profile` in the keybinds section.

#include <array>
#include <string_view>
#include <utility>

#include "core/support/EnumTokens.hpp"

namespace mosaro {

enum class KeybindingProfileKind { hyprland, omarchy, custom };

template <>
struct EnumTokens<KeybindingProfileKind> {
    static constexpr std::array<std::pair<KeybindingProfileKind, std::string_view>, 3> table{{
        {KeybindingProfileKind::hyprland, "hyprland"},
        {KeybindingProfileKind::omarchy, "omarchy"},
        {KeybindingProfileKind::custom, "custom"},
    }};
};

// Label in menus and settings ("Hyprland (original)", "Omarchy", "Custom only").
std::string_view displayName(KeybindingProfileKind kind);
// One English line that says what the profile binds.
std::string_view summary(KeybindingProfileKind kind);

}  // namespace mosaro
