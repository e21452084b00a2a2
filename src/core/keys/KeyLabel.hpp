#pragma once
// How a chord is written wherever a person reads it: the words Linux desktops use, joined by
// "+", modifiers first in the order Super, Ctrl, Alt, Shift ("Strg+Alt+1", "Super+Eingabe").
// German for the windows and menus, English for the log.

#include <string>

#include "core/keys/KeyCodeTable.hpp"
#include "core/keys/KeyModifiers.hpp"

namespace mosaro {

enum class KeyLanguage { german, english };

struct KeyLabel {
    // The modifiers' names joined by "+" ("Strg+Alt"); empty for the empty set.
    static std::string modifiers(KeyModifiers modifiers, KeyLanguage language = KeyLanguage::german);
    // The key's name ("Q", "1", "Links", "Eingabe", "F5"), or "0x" and the code in lower-case
    // hex for a code the vocabulary has no name for.
    static std::string key(KeyCode code, KeyLanguage language = KeyLanguage::german);
    // The modifiers and the key joined by "+" ("Strg+Alt+1"; just the key without modifiers).
    static std::string chord(KeyModifiers modifiers, KeyCode code, KeyLanguage language = KeyLanguage::german);
    // A key's place in lists of keys: digits 1…9 and 0, letters A…Z, the arrows (left, right,
    // up, down), the editing and navigation keys, punctuation, F1…F12, the keypad; codes
    // without a name last, by code.
    static int order(KeyCode code);
};

}  // namespace mosaro
