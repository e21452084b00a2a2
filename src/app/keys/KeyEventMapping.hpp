#pragma once
// Qt's key events in the key vocabulary: the modifier set and the key code of a press, and
// the other way round for shortcuts shown in menus.
//
// On X the key code comes from the key the event was pressed on: its key symbol without
// modifiers (the symbol of shift level one) through the X backend's table, else the key's
// place on the keyboard, else a number of its own (KeyNameTable::codes), the same
// translation the keyboard grabs use, so a recorded chord is the chord the grab fires on
// (Shift+1 is the key "1", not "!"; ö on a German keyboard is the key in the place of ";").
// Without an X connection (offscreen, tests) Qt's key value goes through a table of its
// own, and a key it does not know goes by its place.

#include <QKeyEvent>
#include <QKeySequence>

#include <optional>

#include "core/keys/KeyCodeTable.hpp"
#include "core/keys/KeyModifiers.hpp"
#include "core/keys/LayoutMenuShortcut.hpp"

namespace mosaro::app {

struct KeyEventMapping {
    // Shift → shift, Control → control, Alt → option, Meta (the Super key) → command; the
    // keypad and group-switch flags are ignored.
    static KeyModifiers modifiers(Qt::KeyboardModifiers flags);
    // A press of a modifier key alone (Shift, Control, Alt, Super, Caps Lock, …).
    static bool isModifierKey(const QKeyEvent& event);
    // The key code of a press; none for a modifier key, and without an X connection for a
    // key neither Qt's value nor its place tells.
    static std::optional<KeyCode> keyCode(const QKeyEvent& event);
    // Qt's key value (with the keypad flag) in the vocabulary; none for keys without a code.
    static std::optional<KeyCode> keyCode(int qtKey, bool keypad);
    // The native translation alone: none without an X connection or for an unknown key.
    static std::optional<KeyCode> nativeKeyCode(const QKeyEvent& event);

    // Qt's modifier flags of a set (the inverse of `modifiers`).
    static Qt::KeyboardModifiers qtModifiers(KeyModifiers modifiers);
    // The menu shortcut of a layout item.
    static QKeySequence keySequence(const LayoutMenuShortcut& shortcut);
};

}  // namespace mosaro::app
