#pragma once
// X key symbols and the key codes of the key vocabulary (core/keys/KeyCodeTable): the one
// table every X11 part (the keyboard grabs, synthetic keys, the shortcut recorder) reads.
//
// A key symbol is what the keyboard layout puts on a key, read without modifiers (the
// symbol of shift level one); upper-case letters and the shifted Tab are listed too, for
// callers that receive the symbol with Shift applied. Keypad keys have the same code with
// Num Lock on and off. The modifier keys carry the codes their modifier-change events use.
//
// Qt-free and X-library-free: only the symbol values of the X protocol headers are used.

#include <X11/keysym.h>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace mosaro::platform {

struct KeyNameTable {
    using KeySym = std::uint32_t;
    using KeyCode = std::uint16_t;

    struct Entry {
        KeySym keysym;
        KeyCode code;
    };

    // The first entry of a code is its symbol for grabbing and posting that key.
    static constexpr std::array entries{
        // Letters (the lower-case symbol is the unshifted one)
        Entry{XK_a, 0}, Entry{XK_s, 1}, Entry{XK_d, 2}, Entry{XK_f, 3}, Entry{XK_h, 4}, Entry{XK_g, 5},
        Entry{XK_z, 6}, Entry{XK_x, 7}, Entry{XK_c, 8}, Entry{XK_v, 9}, Entry{XK_b, 11}, Entry{XK_q, 12},
        Entry{XK_w, 13}, Entry{XK_e, 14}, Entry{XK_r, 15}, Entry{XK_y, 16}, Entry{XK_t, 17}, Entry{XK_o, 31},
        Entry{XK_u, 32}, Entry{XK_i, 34}, Entry{XK_p, 35}, Entry{XK_l, 37}, Entry{XK_j, 38}, Entry{XK_k, 40},
        Entry{XK_n, 45}, Entry{XK_m, 46},
        Entry{XK_A, 0}, Entry{XK_S, 1}, Entry{XK_D, 2}, Entry{XK_F, 3}, Entry{XK_H, 4}, Entry{XK_G, 5},
        Entry{XK_Z, 6}, Entry{XK_X, 7}, Entry{XK_C, 8}, Entry{XK_V, 9}, Entry{XK_B, 11}, Entry{XK_Q, 12},
        Entry{XK_W, 13}, Entry{XK_E, 14}, Entry{XK_R, 15}, Entry{XK_Y, 16}, Entry{XK_T, 17}, Entry{XK_O, 31},
        Entry{XK_U, 32}, Entry{XK_I, 34}, Entry{XK_P, 35}, Entry{XK_L, 37}, Entry{XK_J, 38}, Entry{XK_K, 40},
        Entry{XK_N, 45}, Entry{XK_M, 46},
        // Digits
        Entry{XK_1, 18}, Entry{XK_2, 19}, Entry{XK_3, 20}, Entry{XK_4, 21}, Entry{XK_5, 23}, Entry{XK_6, 22},
        Entry{XK_7, 26}, Entry{XK_8, 28}, Entry{XK_9, 25}, Entry{XK_0, 29},
        // Punctuation
        Entry{XK_minus, 27}, Entry{XK_equal, 24}, Entry{XK_bracketleft, 33}, Entry{XK_bracketright, 30},
        Entry{XK_backslash, 42}, Entry{XK_semicolon, 41}, Entry{XK_apostrophe, 39}, Entry{XK_grave, 50},
        Entry{XK_comma, 43}, Entry{XK_period, 47}, Entry{XK_slash, 44},
        // Editing
        Entry{XK_Return, 36}, Entry{XK_Tab, 48}, Entry{XK_ISO_Left_Tab, 48}, Entry{XK_space, 49},
        Entry{XK_BackSpace, 51}, Entry{XK_Escape, 53}, Entry{XK_Delete, 117},
        // Navigation
        Entry{XK_Home, 115}, Entry{XK_End, 119}, Entry{XK_Prior, 116}, Entry{XK_Next, 121}, Entry{XK_Left, 123},
        Entry{XK_Right, 124}, Entry{XK_Down, 125}, Entry{XK_Up, 126},
        // Function keys
        Entry{XK_F1, 122}, Entry{XK_F2, 120}, Entry{XK_F3, 99}, Entry{XK_F4, 118}, Entry{XK_F5, 96},
        Entry{XK_F6, 97}, Entry{XK_F7, 98}, Entry{XK_F8, 100}, Entry{XK_F9, 101}, Entry{XK_F10, 109},
        Entry{XK_F11, 103}, Entry{XK_F12, 111},
        // Keypad: the digit with Num Lock on, then the same key with Num Lock off
        Entry{XK_KP_0, 82}, Entry{XK_KP_1, 83}, Entry{XK_KP_2, 84}, Entry{XK_KP_3, 85}, Entry{XK_KP_4, 86},
        Entry{XK_KP_5, 87}, Entry{XK_KP_6, 88}, Entry{XK_KP_7, 89}, Entry{XK_KP_8, 91}, Entry{XK_KP_9, 92},
        Entry{XK_KP_Insert, 82}, Entry{XK_KP_End, 83}, Entry{XK_KP_Down, 84}, Entry{XK_KP_Next, 85},
        Entry{XK_KP_Left, 86}, Entry{XK_KP_Begin, 87}, Entry{XK_KP_Right, 88}, Entry{XK_KP_Home, 89},
        Entry{XK_KP_Up, 91}, Entry{XK_KP_Prior, 92},
        Entry{XK_KP_Enter, 76}, Entry{XK_KP_Add, 69}, Entry{XK_KP_Subtract, 78},
        // Modifier keys (the codes of their modifier-change events)
        Entry{XK_Shift_L, 56}, Entry{XK_Shift_R, 60}, Entry{XK_Control_L, 59}, Entry{XK_Control_R, 62},
        Entry{XK_Alt_L, 58}, Entry{XK_Alt_R, 61}, Entry{XK_Meta_L, 58}, Entry{XK_Meta_R, 61},
        Entry{XK_Super_L, 55}, Entry{XK_Super_R, 54}, Entry{XK_Caps_Lock, 57},
    };

    // The vocabulary's code of a key symbol; nullopt for symbols the vocabulary has no key for.
    static constexpr std::optional<KeyCode> code(KeySym keysym) {
        for (const auto& e : entries)
            if (e.keysym == keysym) return e.code;
        return std::nullopt;
    }

    // The symbol to grab or post for a vocabulary code; nullopt for codes without a key here.
    static constexpr std::optional<KeySym> keysym(KeyCode code) {
        for (const auto& e : entries)
            if (e.code == code) return e.keysym;
        return std::nullopt;
    }

    // ------------------------------------------------------------------ keys by their place
    // The vocabulary's codes of the typing block name places on the keyboard. A layout puts
    // other symbols on some of them (ä, ö, ü and ß on a German keyboard, for instance); such
    // a key still has its place. X key codes are the evdev codes of the keys plus 8, the
    // same on every PC keyboard.
    using XKeyCode = std::uint32_t;
    struct Place {
        XKeyCode key;
        KeyCode code;
    };
    static constexpr std::array places{
        // Digit row
        Place{49, 50}, Place{10, 18}, Place{11, 19}, Place{12, 20}, Place{13, 21}, Place{14, 23}, Place{15, 22},
        Place{16, 26}, Place{17, 28}, Place{18, 25}, Place{19, 29}, Place{20, 27}, Place{21, 24},
        // Upper letter row
        Place{24, 12}, Place{25, 13}, Place{26, 14}, Place{27, 15}, Place{28, 17}, Place{29, 16}, Place{30, 32},
        Place{31, 34}, Place{32, 31}, Place{33, 35}, Place{34, 33}, Place{35, 30},
        // Middle letter row, and the key beside Return
        Place{38, 0}, Place{39, 1}, Place{40, 2}, Place{41, 3}, Place{42, 5}, Place{43, 4}, Place{44, 38},
        Place{45, 40}, Place{46, 37}, Place{47, 41}, Place{48, 39}, Place{51, 42},
        // Lower letter row; the extra key beside the left Shift of ISO keyboards has a code
        // but no name
        Place{94, 10}, Place{52, 6}, Place{53, 7}, Place{54, 8}, Place{55, 9}, Place{56, 11}, Place{57, 45},
        Place{58, 46}, Place{59, 43}, Place{60, 47}, Place{61, 44},
        // Keys with a code but no name: Insert (the Help key's place), keypad ∗, /, decimal
        // point and =, F13 to F19
        Place{118, 114}, Place{63, 67}, Place{106, 75}, Place{91, 65}, Place{125, 81}, Place{191, 105},
        Place{192, 107}, Place{193, 113}, Place{194, 106}, Place{195, 64}, Place{196, 79}, Place{197, 80},
    };
    // Keys that have neither a symbol the vocabulary names nor a place in it get a code of
    // their own above every code of the vocabulary: still a key, shown by its number.
    static constexpr KeyCode placelessBase = 0x100;

    // The code of the key in a place; nullopt for keys without one.
    static constexpr std::optional<KeyCode> codeAt(XKeyCode key) {
        for (const auto& p : places)
            if (p.key == key) return p.code;
        return std::nullopt;
    }

    // The code of every key (indexed by X key code), given every key's symbol of shift level
    // one on the current layout (`levelOne[k]` for X key code k; missing or 0 for keys
    // without one):
    // 1. the key's symbol's code when the table names the symbol: the layout decides, so
    //    that Z is Z on a German keyboard as everywhere else;
    // 2. else the code of the key's place, unless a key's symbol has that code (on a German
    //    keyboard "-" sits where "/" does on an American one, and ß takes the place of "-":
    //    ß must not become a second "-");
    // 3. else a code of its own (`placelessBase` + X key code).
    // Nullopt for the numbers below 8, which are no X key codes.
    static std::array<std::optional<KeyCode>, 256> codes(std::span<const KeySym> levelOne) {
        std::array<std::optional<KeyCode>, 256> result{};
        std::array<bool, placelessBase> named{};
        for (std::size_t k = 8; k < result.size() && k < levelOne.size(); ++k) {
            if (levelOne[k] == 0) continue;
            result[k] = code(levelOne[k]);
            if (result[k]) named[*result[k]] = true;
        }
        for (XKeyCode k = 8; k < result.size(); ++k) {
            if (result[k]) continue;
            if (auto place = codeAt(k); place && !named[*place]) result[k] = place;
            else result[k] = static_cast<KeyCode>(placelessBase + k);
        }
        return result;
    }

    // The X key codes whose code is `vocabularyCode` on a layout (see `codes`): where to
    // grab a chord of the vocabulary.
    static std::vector<XKeyCode> keysOf(KeyCode vocabularyCode, std::span<const KeySym> levelOne) {
        const auto all = codes(levelOne);
        std::vector<XKeyCode> keys;
        for (XKeyCode k = 8; k < all.size(); ++k)
            if (all[k] == vocabularyCode) keys.push_back(k);
        return keys;
    }
};

}  // namespace mosaro::platform
