/*
 * Turns key codes and modifier sets into the text shown for shortcuts, in German or English. key()
 * goes from a code to its canonical name through KeyCodeTable, then to a word name, a keypad form
 * or the name itself; chord() joins that with the modifier words, and order() ranks codes for
 * sorted key lists.
 */
#include "core/keys/KeyLabel.hpp"

#include <array>
#include <string_view>
#include <unordered_map>

#include <fmt/format.h>

namespace mosaro {

namespace {

// The German and English label of one key; both are views of literals.
struct Names {
    std::string_view german;
    std::string_view english;
};

// The keys whose name is no single character, as Qt's German and portable texts name them
// (Return is "Eingabe", the word German keyboards print on it).
const std::unordered_map<std::string_view, Names>& wordNames() {
    // Keyed by canonical names of KeyCodeTable; an entry here wins over the KP_ rule in key(),
    // which is how the three keypad keys without a digit get their names.
    static const std::unordered_map<std::string_view, Names> table{
        {"RETURN", {"Eingabe", "Return"}},
        {"TAB", {"Tab", "Tab"}},
        {"SPACE", {"Leertaste", "Space"}},
        {"BACKSPACE", {"R\u00FCcktaste", "Backspace"}},
        {"ESCAPE", {"Esc", "Esc"}},
        {"DELETE", {"Entf", "Del"}},
        {"HOME", {"Pos1", "Home"}},
        {"END", {"Ende", "End"}},
        {"PAGE_UP", {"Bild aufw\u00E4rts", "PgUp"}},
        {"PAGE_DOWN", {"Bild abw\u00E4rts", "PgDown"}},
        {"LEFT", {"Links", "Left"}},
        {"RIGHT", {"Rechts", "Right"}},
        {"UP", {"Hoch", "Up"}},
        {"DOWN", {"Herunter", "Down"}},
        {"MINUS", {"-", "-"}},
        {"EQUAL", {"=", "="}},
        {"BRACKETLEFT", {"[", "["}},
        {"BRACKETRIGHT", {"]", "]"}},
        {"BACKSLASH", {"\\", "\\"}},
        {"SEMICOLON", {";", ";"}},
        {"APOSTROPHE", {"'", "'"}},
        {"GRAVE", {"`", "`"}},
        {"COMMA", {",", ","}},
        {"PERIOD", {".", "."}},
        {"SLASH", {"/", "/"}},
        {"KP_ENTER", {"Zahlenblock Enter", "Num Enter"}},
        {"KP_PLUS", {"Zahlenblock +", "Num +"}},
        {"KP_MINUS", {"Zahlenblock -", "Num -"}},
    };
    return table;
}

// The canonical key names in list order.
constexpr std::array<std::string_view, 86> listOrder{
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "0",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
    "LEFT", "RIGHT", "UP", "DOWN",
    "RETURN", "TAB", "SPACE", "BACKSPACE", "ESCAPE", "DELETE", "HOME", "END", "PAGE_UP", "PAGE_DOWN",
    "MINUS", "EQUAL", "BRACKETLEFT", "BRACKETRIGHT", "BACKSLASH", "SEMICOLON", "APOSTROPHE", "GRAVE",
    "COMMA", "PERIOD", "SLASH",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "KP_1", "KP_2", "KP_3", "KP_4", "KP_5", "KP_6", "KP_7", "KP_8", "KP_9", "KP_0",
    "KP_ENTER", "KP_PLUS", "KP_MINUS",
};

}  // namespace

std::string KeyLabel::modifiers(KeyModifiers modifiers, KeyLanguage language) {
    const bool german = language == KeyLanguage::german;
    // The order is fixed whatever the set: control plus shift in German gives "Strg+Umschalt";
    // command is "Super" and option is "Alt" in both languages.
    const std::pair<KeyModifiers, std::string_view> order[] = {
        {KeyModifiers::command, "Super"},
        {KeyModifiers::control, german ? "Strg" : "Ctrl"},
        {KeyModifiers::option, "Alt"},
        {KeyModifiers::shift, german ? "Umschalt" : "Shift"},
    };
    std::string out;
    for (const auto& [modifier, word] : order) {
        if (!modifiers.contains(modifier)) continue;
        if (!out.empty()) out += '+';
        out += word;
    }
    return out;
}

std::string KeyLabel::key(KeyCode code, KeyLanguage language) {
    const auto name = KeyCodeTable::name(code);
    // A code without a canonical name shows as lower-case hex, so 200 becomes "0xc8".
    if (!name) return fmt::format("0x{:x}", code);
    if (const auto it = wordNames().find(*name); it != wordNames().end())
        return std::string(language == KeyLanguage::german ? it->second.german : it->second.english);
    // Keypad digits keep their digit: KP_7 gives "Zahlenblock 7" or "Num 7".
    if (name->starts_with("KP_"))
        return std::string(language == KeyLanguage::german ? "Zahlenblock " : "Num ") + name->substr(3);
    return *name;  // letters, digits, F1…F12
}

std::string KeyLabel::chord(KeyModifiers modifiers, KeyCode code, KeyLanguage language) {
    std::string out = KeyLabel::modifiers(modifiers, language);
    // With no modifiers, the chord is the key alone, with no leading '+'.
    if (!out.empty()) out += '+';
    return out + key(code, language);
}

int KeyLabel::order(KeyCode code) {
    // Built once from listOrder through KeyCodeTable::code; a listed name that the table does not
    // know is skipped rather than treated as an error.
    static const std::unordered_map<KeyCode, int> ranks = [] {
        std::unordered_map<KeyCode, int> r;
        for (std::size_t i = 0; i < listOrder.size(); ++i)
            if (const auto c = KeyCodeTable::code(listOrder[i])) r.emplace(*c, static_cast<int>(i));
        return r;
    }();
    if (const auto it = ranks.find(code); it != ranks.end()) return it->second;
    // Unlisted codes rank after all 86 listed keys, in code order: 200 ranks 286, while "1" ranks
    // 0 and "A" ranks 10.
    return static_cast<int>(listOrder.size()) + code;
}

}  // namespace mosaro
