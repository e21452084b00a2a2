/*
 * Maps each binding profile to a menu label and a one-line English summary; both switches name
 * every enumerator.
 */
#include "core/config/KeybindingProfileKind.hpp"

namespace mosaro {

std::string_view displayName(KeybindingProfileKind kind) {
    switch (kind) {
        case KeybindingProfileKind::hyprland: return "Hyprland (original)";
        case KeybindingProfileKind::omarchy: return "Omarchy";
        case KeybindingProfileKind::custom: return "Custom only";
    }
    // Reached only by a value outside the three enumerators, such as one cast from an integer; the
    // caller then gets an empty view.
    return {};
}

std::string_view summary(KeybindingProfileKind kind) {
    switch (kind) {
        case KeybindingProfileKind::hyprland:
            return "Upstream Hyprland defaults: SUPER+Q terminal, SUPER+C close, arrow keys for focus.";
        case KeybindingProfileKind::omarchy:
            return "Omarchy flavour: SUPER+Return terminal, SUPER+W close, SUPER+Space launcher, app shortcuts.";
        case KeybindingProfileKind::custom:
            return "Start from an empty table; every binding comes from your config file.";
    }
    // Same empty fallback as displayName.
    return {};
}

}  // namespace mosaro
