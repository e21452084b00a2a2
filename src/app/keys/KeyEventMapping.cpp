#include "app/keys/KeyEventMapping.hpp"

#include <QGuiApplication>

#include <unordered_map>

// The native translation needs the X backend (its key-symbol table) and an X connection.
#include <array>

#include "platform/KeyNameTable.hpp"

#if defined(MOSARO_HAVE_X11)
#include <xcb/xcb_keysyms.h>

#define MOSARO_NATIVE_KEY_SYMBOLS 1
#else
#define MOSARO_NATIVE_KEY_SYMBOLS 0
#endif

namespace mosaro::app {

namespace {

#if MOSARO_NATIVE_KEY_SYMBOLS
xcb_connection_t* xConnection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}
#endif

// Qt's key values of the keys the vocabulary names (the ANSI layout's unshifted symbols;
// letters are the same value with or without Shift).
const std::unordered_map<int, KeyCode>& qtKeys() {
    static const std::unordered_map<int, KeyCode> table{
        {Qt::Key_A, 0}, {Qt::Key_S, 1}, {Qt::Key_D, 2}, {Qt::Key_F, 3}, {Qt::Key_H, 4}, {Qt::Key_G, 5}, {Qt::Key_Z, 6},
        {Qt::Key_X, 7}, {Qt::Key_C, 8}, {Qt::Key_V, 9}, {Qt::Key_B, 11}, {Qt::Key_Q, 12}, {Qt::Key_W, 13}, {Qt::Key_E, 14},
        {Qt::Key_R, 15}, {Qt::Key_Y, 16}, {Qt::Key_T, 17}, {Qt::Key_O, 31}, {Qt::Key_U, 32}, {Qt::Key_I, 34},
        {Qt::Key_P, 35}, {Qt::Key_L, 37}, {Qt::Key_J, 38}, {Qt::Key_K, 40}, {Qt::Key_N, 45}, {Qt::Key_M, 46},
        {Qt::Key_1, 18}, {Qt::Key_2, 19}, {Qt::Key_3, 20}, {Qt::Key_4, 21}, {Qt::Key_5, 23}, {Qt::Key_6, 22},
        {Qt::Key_7, 26}, {Qt::Key_8, 28}, {Qt::Key_9, 25}, {Qt::Key_0, 29},
        {Qt::Key_Minus, 27}, {Qt::Key_Equal, 24}, {Qt::Key_BracketLeft, 33}, {Qt::Key_BracketRight, 30},
        {Qt::Key_Backslash, 42}, {Qt::Key_Semicolon, 41}, {Qt::Key_Apostrophe, 39}, {Qt::Key_QuoteLeft, 50},
        {Qt::Key_Comma, 43}, {Qt::Key_Period, 47}, {Qt::Key_Slash, 44},
        {Qt::Key_Return, 36}, {Qt::Key_Tab, 48}, {Qt::Key_Backtab, 48}, {Qt::Key_Space, 49}, {Qt::Key_Backspace, 51},
        {Qt::Key_Escape, 53}, {Qt::Key_Delete, 117},
        {Qt::Key_Home, 115}, {Qt::Key_End, 119}, {Qt::Key_PageUp, 116}, {Qt::Key_PageDown, 121}, {Qt::Key_Left, 123},
        {Qt::Key_Right, 124}, {Qt::Key_Down, 125}, {Qt::Key_Up, 126},
        {Qt::Key_F1, 122}, {Qt::Key_F2, 120}, {Qt::Key_F3, 99}, {Qt::Key_F4, 118}, {Qt::Key_F5, 96}, {Qt::Key_F6, 97},
        {Qt::Key_F7, 98}, {Qt::Key_F8, 100}, {Qt::Key_F9, 101}, {Qt::Key_F10, 109}, {Qt::Key_F11, 103},
        {Qt::Key_F12, 111},
    };
    return table;
}

// The same keys on the keypad: digits with Num Lock on, the navigation keys without.
const std::unordered_map<int, KeyCode>& qtKeypadKeys() {
    static const std::unordered_map<int, KeyCode> table{
        {Qt::Key_0, 82}, {Qt::Key_1, 83}, {Qt::Key_2, 84}, {Qt::Key_3, 85}, {Qt::Key_4, 86}, {Qt::Key_5, 87},
        {Qt::Key_6, 88}, {Qt::Key_7, 89}, {Qt::Key_8, 91}, {Qt::Key_9, 92},
        {Qt::Key_Insert, 82}, {Qt::Key_End, 83}, {Qt::Key_Down, 84}, {Qt::Key_PageDown, 85}, {Qt::Key_Left, 86},
        {Qt::Key_Clear, 87}, {Qt::Key_Right, 88}, {Qt::Key_Home, 89}, {Qt::Key_Up, 91}, {Qt::Key_PageUp, 92},
        {Qt::Key_Enter, 76}, {Qt::Key_Return, 76}, {Qt::Key_Plus, 69}, {Qt::Key_Minus, 78},
    };
    return table;
}

}  // namespace

KeyModifiers KeyEventMapping::modifiers(Qt::KeyboardModifiers flags) {
    KeyModifiers out;
    if (flags & Qt::ShiftModifier) out |= KeyModifiers::shift;
    if (flags & Qt::ControlModifier) out |= KeyModifiers::control;
    if (flags & Qt::AltModifier) out |= KeyModifiers::option;
    if (flags & Qt::MetaModifier) out |= KeyModifiers::command;
    return out;
}

bool KeyEventMapping::isModifierKey(const QKeyEvent& event) {
    switch (event.key()) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Meta:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_CapsLock:
        case Qt::Key_NumLock:
        case Qt::Key_ScrollLock:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R:
        case Qt::Key_Hyper_L:
        case Qt::Key_Hyper_R:
        case Qt::Key_Mode_switch:
            return true;
        default:
            return false;
    }
}

std::optional<KeyCode> KeyEventMapping::keyCode(int qtKey, bool keypad) {
    if (keypad) {
        if (const auto it = qtKeypadKeys().find(qtKey); it != qtKeypadKeys().end()) return it->second;
    }
    if (const auto it = qtKeys().find(qtKey); it != qtKeys().end()) return it->second;
    return std::nullopt;
}

std::optional<KeyCode> KeyEventMapping::nativeKeyCode([[maybe_unused]] const QKeyEvent& event) {
#if MOSARO_NATIVE_KEY_SYMBOLS
    const quint32 keycode = event.nativeScanCode();
    xcb_connection_t* connection = xConnection();
    if (!connection || keycode < 8 || keycode > 255) return std::nullopt;
    // Read fresh each time: the keyboard mapping may have changed since the last press, and
    // presses that reach here (recording, lookups) are rare.
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection);
    if (!symbols) return std::nullopt;
    std::array<platform::KeyNameTable::KeySym, 256> levelOne{};
    for (std::size_t k = 8; k < levelOne.size(); ++k)
        levelOne[k] = xcb_key_symbols_get_keysym(symbols, static_cast<xcb_keycode_t>(k), 0);
    xcb_key_symbols_free(symbols);
    return platform::KeyNameTable::codes(levelOne)[keycode];
#else
    return std::nullopt;
#endif
}

std::optional<KeyCode> KeyEventMapping::keyCode(const QKeyEvent& event) {
    if (isModifierKey(event)) return std::nullopt;
#if MOSARO_NATIVE_KEY_SYMBOLS
    // On X the key itself decides alone (its symbol on the layout, else its place): Qt's
    // value carries the Shift level and the layout's guess, which the keyboard grabs never
    // see.
    if (event.nativeScanCode() != 0 && xConnection()) return nativeKeyCode(event);
#endif
    if (auto code = keyCode(event.key(), event.modifiers().testFlag(Qt::KeypadModifier))) return code;
    // A key Qt's table has no name for: by its place when the event tells which key it was.
    const quint32 key = event.nativeScanCode();
    if (key < 8 || key > 255) return std::nullopt;
    return platform::KeyNameTable::codes({})[key];
}

Qt::KeyboardModifiers KeyEventMapping::qtModifiers(KeyModifiers modifiers) {
    Qt::KeyboardModifiers flags;
    if (modifiers.contains(KeyModifiers::shift)) flags |= Qt::ShiftModifier;
    if (modifiers.contains(KeyModifiers::control)) flags |= Qt::ControlModifier;
    if (modifiers.contains(KeyModifiers::option)) flags |= Qt::AltModifier;
    if (modifiers.contains(KeyModifiers::command)) flags |= Qt::MetaModifier;
    return flags;
}

QKeySequence KeyEventMapping::keySequence(const LayoutMenuShortcut& shortcut) {
    const QString key = QString::fromStdString(shortcut.key);
    if (key.isEmpty()) return {};
    // Qt names a printable key by its upper-case character.
    const char32_t character = key.toUpper().toUcs4().value(0);
    return QKeySequence(QKeyCombination(qtModifiers(shortcut.modifiers), static_cast<Qt::Key>(character)));
}

}  // namespace mosaro::app
