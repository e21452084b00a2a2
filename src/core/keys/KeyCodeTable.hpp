#pragma once
// Key names of the configuration and the platform's virtual key codes (the ANSI layout's
// positions: a key is meant by where it sits, whatever the layout prints on it).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace mosaro {

using KeyCode = std::uint16_t;

// The codes of the keys the overlays and the shortcut recorder react to by themselves.
namespace keycodes {
inline constexpr KeyCode returnKey = 36;
inline constexpr KeyCode tab = 48;
inline constexpr KeyCode escape = 53;
inline constexpr KeyCode keypadEnter = 76;
inline constexpr KeyCode leftArrow = 123;
inline constexpr KeyCode rightArrow = 124;
inline constexpr KeyCode downArrow = 125;
inline constexpr KeyCode upArrow = 126;
}  // namespace keycodes

struct KeyCodeTable {
    // Canonical upper-case key names ("A", "RETURN", "KP_ENTER", …) to key codes.
    static const std::unordered_map<std::string, KeyCode>& canonical();
    // Alias names ("ENTER", "ESC", "PGUP", …) to canonical names.
    static const std::unordered_map<std::string, std::string>& aliases();
    // Key codes to canonical names.
    static const std::unordered_map<KeyCode, std::string>& reverse();

    // The code of a key name: trimmed, upper-cased, one leading "KEY_" and then one "XK_"
    // removed, then canonical names and aliases. nullopt for an unknown name.
    static std::optional<KeyCode> code(std::string_view name);
    // The canonical name of a code; nullopt for codes without a name. What a person reads
    // for a key is KeyLabel's.
    static std::optional<std::string> name(KeyCode code);
};

}  // namespace mosaro
