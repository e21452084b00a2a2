#include <gtest/gtest.h>

#include <set>

#include "core/keys/KeyCodeTable.hpp"
#include "core/keys/KeyModifiers.hpp"
#include "core/keys/KeybindingError.hpp"

namespace mosaro {
namespace {

TEST(KeyCodeTable, TablesAreCompleteAndConsistent) {
    EXPECT_EQ(KeyCodeTable::canonical().size(), 86u);
    EXPECT_EQ(KeyCodeTable::aliases().size(), 27u);
    std::set<KeyCode> codes;
    for (const auto& [name, code] : KeyCodeTable::canonical()) {
        codes.insert(code);
        EXPECT_EQ(KeyCodeTable::name(code), name);
    }
    EXPECT_EQ(codes.size(), 86u) << "every code belongs to one name";
    for (const auto& [alias, name] : KeyCodeTable::aliases()) {
        EXPECT_TRUE(KeyCodeTable::canonical().contains(name)) << alias;
        EXPECT_FALSE(KeyCodeTable::canonical().contains(alias)) << alias;
    }
}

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

TEST(KeyCodeTable, NamesAndLabels) {
    EXPECT_EQ(KeyCodeTable::name(36), "RETURN");
    EXPECT_EQ(KeyCodeTable::name(117), "DELETE");
    EXPECT_EQ(KeyCodeTable::name(10), std::nullopt);

    const std::vector<std::pair<KeyCode, std::string>> byCode = {
        {36, "↩"}, {49, "Space"}, {12, "Q"}, {96, "F5"}, {82, "Kp_0"}, {76, "Kp_enter"}, {65, "0x41"},
        {10, "0xa"}, {65535, "0xffff"}, {50, "`"}, {42, "\\"}, {115, "↖"}, {119, "↘"}, {116, "⇞"},
        {48, "⇥"}, {51, "⌫"}, {117, "⌦"}, {53, "⎋"}, {123, "←"}, {126, "↑"}, {24, "="},
    };
    for (const auto& [code, label] : byCode) EXPECT_EQ(KeyCodeTable::displayName(code), label) << code;

    const std::vector<std::pair<std::string, std::string>> byName = {
        {"return", "↩"}, {"enter", "Enter"}, {"esc", "Esc"}, {"Return ", "Return "}, {"page_down", "⇟"},
        {"kp_plus", "Kp_plus"}, {"hello WORLD", "Hello World"}, {"", ""}, {"\u00E9t\u00C9", "\u00C9t\u00E9"},
    };
    for (const auto& [name, label] : byName) EXPECT_EQ(KeyCodeTable::displayName(name), label) << name;
}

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
        {control | option | command, option, "SUPER CTRL CMD"},
        {option, control | option, "ALT"},
        {all, command, "SUPER CTRL ALT SHIFT"},
        {command, command, "SUPER"},
        {all, KeyModifiers::none, "CTRL ALT SHIFT CMD"},
        {control | option, control | option, "SUPER"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.set.configTokens(c.superKey), c.tokens) << c.set << " super " << c.superKey;

    EXPECT_EQ(all.symbolic(), "⌃⌥⇧⌘");
    EXPECT_EQ((shift | option).symbolic(), "⌥⇧");
    EXPECT_EQ(KeyModifiers::none.symbolic(), "");
    EXPECT_EQ(KeyModifiers::none.description(), "—");
    EXPECT_EQ(command.description(), "⌘");
}

TEST(KeybindingError, Messages) {
    EXPECT_EQ(KeybindingError::unknownModifier("FOO").description(),
              "Unknown modifier 'FOO'. Use SUPER, SHIFT, CTRL, ALT or CMD.");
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
