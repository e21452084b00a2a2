/*
 * Tests the key vocabulary. KeyCodeTable maps canonical key names and aliases to key codes and
 * back, and KeyLabel turns codes and modifier sets into German or English labels and a
 * keyboard-like sort order. KeyModifiers is a four-bit set read from and written to configuration
 * tokens, and KeybindingError words parse failures. The label tests look keys up with
 * KeyCodeTable::code first, so they also rely on the table.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "core/keys/KeyCodeTable.hpp"
#include "core/keys/KeyLabel.hpp"
#include "core/keys/KeyModifiers.hpp"
#include "core/keys/KeybindingError.hpp"

namespace mosaro {
namespace {

TEST(KeyCodeTable, TablesAreCompleteAndConsistent) {
    // The set of codes must also hold 86 entries, so no two canonical names share a code, and
    // name(code) gives back each name.
    EXPECT_EQ(KeyCodeTable::canonical().size(), 86u);
    EXPECT_EQ(KeyCodeTable::aliases().size(), 27u);
    std::set<KeyCode> codes;
    for (const auto& [name, code] : KeyCodeTable::canonical()) {
        codes.insert(code);
        EXPECT_EQ(KeyCodeTable::name(code), name);
    }
    EXPECT_EQ(codes.size(), 86u) << "every code belongs to one name";
    // Each alias resolves to a canonical name and never shadows one.
    for (const auto& [alias, name] : KeyCodeTable::aliases()) {
        EXPECT_TRUE(KeyCodeTable::canonical().contains(name)) << alias;
        EXPECT_FALSE(KeyCodeTable::canonical().contains(alias)) << alias;
    }
}

// code trims spaces, tabs and no-break spaces, ignores case, and accepts a KEY_ prefix, an XK_
// prefix, or KEY_ followed by XK_. XK_ followed by KEY_, or a doubled KEY_, is rejected. A leading
// line feed is not trimmed, and unknown names, blank names and a stray 0xFF byte give no code.
TEST(KeyCodeTable, CodeForName) {
    const std::vector<std::pair<std::string, std::optional<KeyCode>>> cases = {
        {"q", 12}, {"Q", 12}, {" \tq\u00A0", 12}, {"KEY_Q", 12}, {"XK_q", 12}, {"key_xk_q", 12},
        {"XK_KEY_Q", std::nullopt}, {"KEY_KEY_Q", std::nullopt},
        {"Enter", 36}, {"cr", 36}, {"return", 36}, {"kp_return", 76}, {"plus", 24}, {"tilde", 50},
        {"del", 117}, {"backspace", 51}, {"bspc", 51}, {"pgdn", 121}, {"ArrowUp", 126},
        {"a", 0}, {"b", 11}, {"5", 23}, {"6", 22}, {"0", 29}, {"F1", 122}, {"f5", 96}, {"F12", 111},
        {"kp_9", 92}, {"KP_ENTER", 76}, {"KP_PLUS", 69}, {"kp_minus", 78}, {"home", 115}, {"escape", 53},
        {"F13", std::nullopt}, {"KP_DECIMAL", std::nullopt}, {"", std::nullopt}, {"   ", std::nullopt},
        {"\nq", std::nullopt}, {"Entr", std::nullopt}, {"\xFF", std::nullopt},
    };
    for (const auto& [name, code] : cases) EXPECT_EQ(KeyCodeTable::code(name), code) << "'" << name << "'";
}

TEST(KeyCodeTable, Names) {
    // name returns the canonical uppercase spelling, so the alias Enter comes back as RETURN. Code
    // 10 has no name.
    EXPECT_EQ(KeyCodeTable::name(36), "RETURN");
    EXPECT_EQ(KeyCodeTable::name(117), "DELETE");
    EXPECT_EQ(KeyCodeTable::name(10), std::nullopt);
}

// The key names of the windows follow what Qt's German shortcut texts write (with "Eingabe"
// for Return); the log's are the English ones.
TEST(KeyLabel, KeyNamesInBothLanguages) {
    struct Case {
        std::string key;  // as the configuration names it
        std::string german;
        std::string english;
    };
    const std::vector<Case> cases = {
        {"Q", "Q", "Q"}, {"1", "1", "1"}, {"F5", "F5", "F5"}, {"F12", "F12", "F12"},
        {"RETURN", "Eingabe", "Return"}, {"TAB", "Tab", "Tab"}, {"SPACE", "Leertaste", "Space"},
        {"BACKSPACE", "R\u00FCcktaste", "Backspace"}, {"ESCAPE", "Esc", "Esc"}, {"DELETE", "Entf", "Del"},
        {"HOME", "Pos1", "Home"}, {"END", "Ende", "End"}, {"PAGE_UP", "Bild aufw\u00E4rts", "PgUp"},
        {"PAGE_DOWN", "Bild abw\u00E4rts", "PgDown"}, {"LEFT", "Links", "Left"}, {"RIGHT", "Rechts", "Right"},
        {"UP", "Hoch", "Up"}, {"DOWN", "Herunter", "Down"}, {"GRAVE", "`", "`"}, {"BACKSLASH", "\\", "\\"},
        {"EQUAL", "=", "="}, {"KP_0", "Zahlenblock 0", "Num 0"}, {"KP_ENTER", "Zahlenblock Enter", "Num Enter"},
        {"KP_PLUS", "Zahlenblock +", "Num +"},
    };
    for (const auto& c : cases) {
        // value() throws for an unknown name, so a mistyped key in the table fails the test
        // instead of labelling a missing code.
        const KeyCode code = KeyCodeTable::code(c.key).value();
        EXPECT_EQ(KeyLabel::key(code), c.german) << c.key;
        EXPECT_EQ(KeyLabel::key(code, KeyLanguage::english), c.english) << c.key;
    }
    // Every named key has a name of its own in both languages; codes without one show as hex.
    std::set<std::string> german, english;
    for (const auto& [name, code] : KeyCodeTable::canonical()) {
        german.insert(KeyLabel::key(code));
        english.insert(KeyLabel::key(code, KeyLanguage::english));
    }
    EXPECT_EQ(german.size(), KeyCodeTable::canonical().size());
    EXPECT_EQ(english.size(), KeyCodeTable::canonical().size());
    // Unnamed codes print as 0x and lowercase hex without padding: 65 gives 0x41 and 65535 gives
    // 0xffff.
    EXPECT_EQ(KeyLabel::key(65), "0x41");
    EXPECT_EQ(KeyLabel::key(65535, KeyLanguage::english), "0xffff");
}

// Modifiers come before the key in the order Super, Ctrl, Alt, Shift, with Strg and Umschalt in
// German. By the raw values used here, shift is 1, control 2, option 4 and command 8. So
// KeyModifiers(15) holds all four, and 16 | 4 is option alone.
TEST(KeyLabel, ChordsJoinModifiersInQtsOrder) {
    const KeyModifiers shift = KeyModifiers::shift, control = KeyModifiers::control, option = KeyModifiers::option,
                       command = KeyModifiers::command;
    struct Case {
        KeyModifiers modifiers;
        std::string key;
        std::string german;
        std::string english;
    };
    const std::vector<Case> cases = {
        {control | option, "1", "Strg+Alt+1", "Ctrl+Alt+1"},
        {command, "RETURN", "Super+Eingabe", "Super+Return"},
        {option | shift, "LEFT", "Alt+Umschalt+Links", "Alt+Shift+Left"},
        {KeyModifiers(15), "A", "Super+Strg+Alt+Umschalt+A", "Super+Ctrl+Alt+Shift+A"},
        {KeyModifiers::none, "F5", "F5", "F5"},
        {KeyModifiers(16 | 4), "Q", "Alt+Q", "Alt+Q"},  // bits beyond the four mean nothing
    };
    for (const auto& c : cases) {
        const KeyCode code = KeyCodeTable::code(c.key).value();
        EXPECT_EQ(KeyLabel::chord(c.modifiers, code), c.german) << c.key;
        EXPECT_EQ(KeyLabel::chord(c.modifiers, code, KeyLanguage::english), c.english) << c.key;
    }
    // An empty set gives an empty string, so a chord without modifiers is just the key label.
    EXPECT_EQ(KeyLabel::modifiers(KeyModifiers::none), "");
}

// Lists of keys read like the keyboard: digits 1…9 then 0, letters, arrows, then the rest;
// unnamed codes last.
TEST(KeyLabel, ListOrder) {
    std::vector<KeyCode> codes;
    for (const auto& [name, code] : KeyCodeTable::canonical()) codes.push_back(code);
    // Codes 10 and 200 have no name, so they must sort after every named key in ascending order:
    // 0xa, then 0xc8.
    codes.push_back(10);
    codes.push_back(200);
    // Sorts by the projection KeyLabel::order, so the checks cover order's ranking rather than the
    // codes' numeric order.
    std::ranges::sort(codes, {}, [](KeyCode c) { return KeyLabel::order(c); });
    std::vector<std::string> labels;
    for (KeyCode c : codes) labels.push_back(KeyLabel::key(c, KeyLanguage::english));
    const std::vector<std::string> start{"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "A", "B", "C"};
    EXPECT_EQ(std::vector<std::string>(labels.begin(), labels.begin() + 13), start);
    // Position of a label in the sorted list, or labels.size() when the label is absent.
    const auto at = [&](std::string_view label) { return std::ranges::find(labels, label) - labels.begin(); };
    EXPECT_EQ(at("Z") + 1, at("Left"));
    EXPECT_EQ(at("Left") + 1, at("Right"));
    EXPECT_EQ(at("Up") + 1, at("Down"));
    EXPECT_LT(at("Down"), at("Return"));
    EXPECT_LT(at("F9"), at("F10"));
    EXPECT_LT(at("F12"), at("Num 1"));
    EXPECT_EQ(labels[labels.size() - 2], "0xa");
    EXPECT_EQ(labels.back(), "0xc8");
}

// contains needs every bit of its argument, and subtraction removes bits. members lists the set
// bits in shift, control, option, command order and ignores bit 16.
TEST(KeyModifiers, SetOperations) {
    const KeyModifiers so = KeyModifiers::shift | KeyModifiers::option;
    EXPECT_EQ(so.rawValue, 5);
    EXPECT_TRUE(so.contains(KeyModifiers::option));
    EXPECT_FALSE(so.contains(KeyModifiers::option | KeyModifiers::command));
    EXPECT_TRUE(KeyModifiers::shift.isSubset(so));
    EXPECT_EQ(so - KeyModifiers::shift, KeyModifiers::option);
    EXPECT_EQ(so & KeyModifiers::shift, KeyModifiers::shift);
    EXPECT_TRUE(KeyModifiers::none.isEmpty());
    EXPECT_EQ(KeyModifiers(15).members(), (std::vector<KeyModifiers>{KeyModifiers::shift, KeyModifiers::control,
                                                                    KeyModifiers::option, KeyModifiers::command}));
    EXPECT_EQ(KeyModifiers(16 | 2).members(), std::vector<KeyModifiers>{KeyModifiers::control});
}

// parse splits on spaces, plus, underscore, bar, comma, tab and no-break space, and ignores case.
// SUPER and the mainMod spellings map to the given super key, which may be empty. HYPER is
// control, option and command whatever the super key is. The first unknown word is reported in
// uppercase. A line feed does not separate, so shift\nctrl fails as one word, and MAIN_MOD splits
// into MAIN and MOD.
TEST(KeyModifiers, Parse) {
    const KeyModifiers shift = KeyModifiers::shift, control = KeyModifiers::control, option = KeyModifiers::option,
                       command = KeyModifiers::command;
    struct Case {
        std::string text;
        KeyModifiers superKey;
        std::expected<KeyModifiers, KeybindingError> expected;
    };
    const auto unknown = [](std::string w) { return std::unexpected(KeybindingError::unknownModifier(std::move(w))); };
    const std::vector<Case> cases = {
        {"SUPER SHIFT", option, option | shift},
        {"super+shift", option, option | shift},
        {"SUPER_SHIFT", option, option | shift},
        {"SUPER|SHIFT", option, option | shift},
        {"SUPER,SHIFT", option, option | shift},
        {"ctrl alt", command, control | option},
        {"ctrl alt", KeyModifiers::none, control | option},
        {"HYPER", control | option | command, control | option | command},
        {"$mainMod MOD mainmod", command, command},
        {"control opt option win logo cmd command", KeyModifiers::none, control | option | command},
        {"SUPER", KeyModifiers::none, KeyModifiers::none},
        {"", option, KeyModifiers::none},
        {"  ", option, KeyModifiers::none},
        {"+,|", option, KeyModifiers::none},
        {"\tshift\u00A0+ ctrl", option, shift | control},
        {"SUPER FOO BAR", option, unknown("FOO")},
        {"shift meta", option, unknown("META")},
        {"MAIN_MOD", option, unknown("MAIN")},
        {"shift\nctrl", option, unknown("SHIFT\nCTRL")},
    };
    for (const auto& c : cases) EXPECT_EQ(KeyModifiers::parse(c.text, c.superKey), c.expected) << "'" << c.text << "'";
}

// configTokens writes SUPER first when the set contains the whole super key, then the rest as
// CTRL, ALT, SHIFT, LOGO. With option as super, option alone is SUPER. With control and option as
// super, option alone is only ALT.
TEST(KeyModifiers, TextForms) {
    const KeyModifiers shift = KeyModifiers::shift, control = KeyModifiers::control, option = KeyModifiers::option,
                       command = KeyModifiers::command, all(15);
    struct Case {
        KeyModifiers set;
        KeyModifiers superKey;
        std::string tokens;
    };
    const std::vector<Case> cases = {
        {KeyModifiers::none, option, ""},
        {option | shift, option, "SUPER SHIFT"},
        {control | option | command, option, "SUPER CTRL LOGO"},
        {option, control | option, "ALT"},
        {all, command, "SUPER CTRL ALT SHIFT"},
        {command, command, "SUPER"},
        {all, KeyModifiers::none, "CTRL ALT SHIFT LOGO"},
        {control | option, control | option, "SUPER"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.set.configTokens(c.superKey), c.tokens) << c.set << " super " << c.superKey;

    // description joins the German names with plus and uses an em dash for the empty set.
    EXPECT_EQ(KeyModifiers::none.description(), "—");
    EXPECT_EQ(command.description(), "Super");
    EXPECT_EQ((shift | option).description(), "Alt+Umschalt");
}

// Error texts are English, and errors of different kinds or with different arguments compare
// unequal.
TEST(KeybindingError, Messages) {
    EXPECT_EQ(KeybindingError::unknownModifier("FOO").description(),
              "Unknown modifier 'FOO'. Use SUPER, SHIFT, CTRL, ALT or LOGO.");
    EXPECT_EQ(KeybindingError::unknownKey("Entr").description(), "Unknown key 'Entr'.");
    EXPECT_EQ(KeybindingError::unknownDispatcher("").description(), "Unknown dispatcher ''.");
    EXPECT_EQ(KeybindingError::missingArgument("movefocus").description(), "Dispatcher 'movefocus' requires an argument.");
    EXPECT_EQ(KeybindingError::invalidArgument("snap", "middle").description(),
              "Dispatcher 'snap' cannot handle the argument 'middle'.");
    EXPECT_NE(KeybindingError::unknownKey("x"), KeybindingError::unknownDispatcher("x"));
    EXPECT_NE(KeybindingError::invalidArgument("snap", "a"), KeybindingError::invalidArgument("snap", "b"));
}

}  // namespace
}  // namespace mosaro
