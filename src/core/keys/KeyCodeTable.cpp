/*
 * Translates between configuration key names and key codes through three tables, each built once
 * on first use: canonical names to codes, aliases to canonical names, and codes back to names
 * derived from the canonical table. code() normalises a name before looking it up, and name() is
 * the reverse lookup.
 */
#include "core/keys/KeyCodeTable.hpp"

#include "core/support/Text.hpp"

namespace mosaro {

const std::unordered_map<std::string, KeyCode>& KeyCodeTable::canonical() {
    // Keys must be upper case and carry no KEY_ or XK_ prefix, since code() normalises its input
    // that way before lookup; each code appears once, so reverse() holds one name per code.
    static const std::unordered_map<std::string, KeyCode> table{
        // Letters
        {"A", 0}, {"S", 1}, {"D", 2}, {"F", 3}, {"H", 4}, {"G", 5}, {"Z", 6}, {"X", 7}, {"C", 8},
        {"V", 9}, {"B", 11}, {"Q", 12}, {"W", 13}, {"E", 14}, {"R", 15}, {"Y", 16}, {"T", 17},
        {"O", 31}, {"U", 32}, {"I", 34}, {"P", 35}, {"L", 37}, {"J", 38}, {"K", 40}, {"N", 45},
        {"M", 46},
        // Digits
        {"1", 18}, {"2", 19}, {"3", 20}, {"4", 21}, {"5", 23}, {"6", 22}, {"7", 26}, {"8", 28},
        {"9", 25}, {"0", 29},
        // Punctuation
        {"MINUS", 27}, {"EQUAL", 24}, {"BRACKETLEFT", 33}, {"BRACKETRIGHT", 30}, {"BACKSLASH", 42},
        {"SEMICOLON", 41}, {"APOSTROPHE", 39}, {"GRAVE", 50}, {"COMMA", 43}, {"PERIOD", 47},
        {"SLASH", 44},
        // Editing
        {"RETURN", 36}, {"TAB", 48}, {"SPACE", 49}, {"BACKSPACE", 51}, {"ESCAPE", 53}, {"DELETE", 117},
        // Navigation
        {"HOME", 115}, {"END", 119}, {"PAGE_UP", 116}, {"PAGE_DOWN", 121}, {"LEFT", 123},
        {"RIGHT", 124}, {"DOWN", 125}, {"UP", 126},
        // Function keys
        {"F1", 122}, {"F2", 120}, {"F3", 99}, {"F4", 118}, {"F5", 96}, {"F6", 97}, {"F7", 98},
        {"F8", 100}, {"F9", 101}, {"F10", 109}, {"F11", 103}, {"F12", 111},
        // Keypad
        {"KP_0", 82}, {"KP_1", 83}, {"KP_2", 84}, {"KP_3", 85}, {"KP_4", 86}, {"KP_5", 87},
        {"KP_6", 88}, {"KP_7", 89}, {"KP_8", 91}, {"KP_9", 92}, {"KP_ENTER", 76}, {"KP_PLUS", 69},
        {"KP_MINUS", 78},
    };
    return table;
}

const std::unordered_map<std::string, std::string>& KeyCodeTable::aliases() {
    // Every target must be a key of canonical(), because code() resolves aliases with at(), which
    // throws std::out_of_range for a missing one.
    static const std::unordered_map<std::string, std::string> table{
        {"ENTER", "RETURN"}, {"CR", "RETURN"}, {"KP_RETURN", "KP_ENTER"}, {"ESC", "ESCAPE"},
        {"SPC", "SPACE"}, {"SPACEBAR", "SPACE"}, {"BACKSPACE_KEY", "BACKSPACE"}, {"BSPC", "BACKSPACE"},
        {"DEL", "DELETE"}, {"FORWARD_DELETE", "DELETE"}, {"PGUP", "PAGE_UP"}, {"PRIOR", "PAGE_UP"},
        {"PGDN", "PAGE_DOWN"}, {"NEXT", "PAGE_DOWN"}, {"PLUS", "EQUAL"}, {"DASH", "MINUS"},
        {"HYPHEN", "MINUS"}, {"DOT", "PERIOD"}, {"FULLSTOP", "PERIOD"}, {"TILDE", "GRAVE"},
        {"ACCENTGRAVE", "GRAVE"}, {"LBRACKET", "BRACKETLEFT"}, {"RBRACKET", "BRACKETRIGHT"},
        {"ARROWLEFT", "LEFT"}, {"ARROWRIGHT", "RIGHT"}, {"ARROWUP", "UP"}, {"ARROWDOWN", "DOWN"},
    };
    return table;
}

const std::unordered_map<KeyCode, std::string>& KeyCodeTable::reverse() {
    static const std::unordered_map<KeyCode, std::string> table = [] {
        std::unordered_map<KeyCode, std::string> r;
        // If two names ever shared a code, emplace would keep whichever one the unordered
        // iteration reached first.
        for (const auto& [name, code] : canonical()) r.emplace(code, name);
        return r;
    }();
    return table;
}

std::optional<KeyCode> KeyCodeTable::code(std::string_view name) {
    // Upper-casing comes first, so lower-case prefixes are stripped too: " key_esc " becomes
    // "KEY_ESC", then "ESC", which is the alias of ESCAPE.
    std::string n = text::uppercased(text::trimView(name));
    std::string_view rest = n;
    if (rest.starts_with("KEY_")) rest.remove_prefix(4);
    // The order matters: "KEY_XK_A" resolves to A, but "XK_KEY_A" does not.
    if (rest.starts_with("XK_")) rest.remove_prefix(3);
    const std::string key(rest);
    if (const auto it = canonical().find(key); it != canonical().end()) return it->second;
    if (const auto alias = aliases().find(key); alias != aliases().end()) return canonical().at(alias->second);
    return std::nullopt;
}

std::optional<std::string> KeyCodeTable::name(KeyCode code) {
    if (const auto it = reverse().find(code); it != reverse().end()) return it->second;
    return std::nullopt;
}

}  // namespace mosaro
