/*
 * Exercises KeybindingSpec's modifier normalization, id, description and equality,
 * ResolvedBinding's id and label, and KeybindingTable's resolution. A table is built from a spec
 * list and the modifier that SUPER stands for. It turns each spec into a modifier set and key
 * code, and records specs whose modifier or key can't be resolved as failures in input order. A
 * later spec for the same chord replaces an earlier one. Bindings come sorted by modifier bits and
 * then by keyboard order, and a lookup needs the exact modifier set. Labels use German key names
 * such as Umschalt, Strg, Eingabe and Links.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "core/keys/KeybindingTable.hpp"

namespace mosaro {
namespace {

// Defaults to a user-config spec with no note; tests pass a profile origin or a note where they
// need one.
KeybindingSpec spec(std::string modifiers, std::string key, Command command,
                    KeybindingSpec::Origin origin = KeybindingSpec::Origin::userConfig,
                    std::optional<std::string> note = std::nullopt) {
    return {std::move(modifiers), std::move(key), std::move(command), origin, std::move(note)};
}

TEST(KeybindingSpec, IdentityAndDescription) {
    // Modifier text is upper-cased and split on spaces, commas, pipes, underscores and plus signs.
    // Empty pieces are dropped, and the rest is sorted and joined with +. CTRL and CONTROL stay
    // distinct spellings, and $ is kept.
    const std::vector<std::pair<std::string, std::string>> normalized = {
        {"super shift", "SHIFT+SUPER"}, {"SHIFT+SUPER", "SHIFT+SUPER"}, {"super + shift", "SHIFT+SUPER"},
        {"ctrl", "CTRL"}, {"CONTROL", "CONTROL"}, {"", ""}, {" ,|_+ ", ""}, {"$mainMod_ALT", "$MAINMOD+ALT"},
    };
    for (const auto& [text, expected] : normalized) {
        EXPECT_EQ(spec(text, "q", Command::exit()).normalizedModifiers(), expected) << text;
    }
    // The id joins the normalized modifiers and the upper-cased key with |. Key names are not
    // resolved (RETURN and ENTER give different ids), and the key is not trimmed ("| Q").
    EXPECT_EQ(spec("SUPER", "q", Command::killActive(), KeybindingSpec::Origin::profile).id(), "SUPER|Q");
    EXPECT_EQ(spec("super + shift", "return", Command::exit()).id(), "SHIFT+SUPER|RETURN");
    EXPECT_EQ(spec("SUPER SHIFT", "Enter", Command::exit()).id(), "SHIFT+SUPER|ENTER");
    EXPECT_EQ(spec("", " q", Command::exit()).id(), "| Q");

    // With no note the description comes from the command; a note, even an empty one, replaces it.
    EXPECT_EQ(spec("SUPER", "q", Command::killActive()).displayDescription(), "Close focused window");
    EXPECT_EQ(spec("SUPER", "q", Command::killActive(), KeybindingSpec::Origin::userConfig, "Weg damit")
                  .displayDescription(),
              "Weg damit");
    EXPECT_EQ(spec("SUPER", "q", Command::killActive(), KeybindingSpec::Origin::userConfig, "").displayDescription(), "");
    // An origin's config token is its enumerator name.
    EXPECT_EQ(configToken(KeybindingSpec::Origin::userConfig), "userConfig");
}

TEST(KeybindingSpec, EqualityComparesAllFieldsTextsExactly) {
    const KeybindingSpec base = spec("SUPER", "q", Command::exec("caf\u00E9"));
    std::unordered_set<KeybindingSpec> set{base};
    // The two exec strings differ in byte form (precomposed é versus e plus a combining accent).
    // The set still finds the spec because specs use the commands' own equality and hashing.
    EXPECT_TRUE(set.contains(spec("SUPER", "q", Command::exec("cafe\u0301"))));  // commands by their own equality
    // Modifier and key text compare exactly, case included, unlike id().
    EXPECT_NE(base, spec("super", "q", base.command));
    EXPECT_NE(base, spec("SUPER", "Q", base.command));
    EXPECT_NE(base, spec("SUPER", "q", base.command, KeybindingSpec::Origin::profile));
    // An empty note is not equal to no note.
    EXPECT_NE(base, spec("SUPER", "q", base.command, KeybindingSpec::Origin::userConfig, ""));
}

TEST(ResolvedBinding, IdAndLabel) {
    const ResolvedBinding b{KeyModifiers::shift | KeyModifiers::option, 12, Command::exit(), spec("", "q", Command::exit())};
    // The id is the modifier bits and key code in decimal: shift (1) | option (4) = 5, key 12.
    EXPECT_EQ(b.id(), "5-12");
    // A label lists the modifiers in Super, Strg, Alt, Umschalt order and then the key name. A
    // code without a name is shown in hex: 105 = 0x69.
    EXPECT_EQ(b.shortcutLabel(), "Alt+Umschalt+Q");
    EXPECT_EQ((ResolvedBinding{KeyModifiers::none, 96, Command::reload(), spec("", "F5", Command::reload())}).shortcutLabel(),
              "F5");
    EXPECT_EQ((ResolvedBinding{KeyModifiers::command, 105, Command::reload(), spec("", "x", Command::reload())})
                  .shortcutLabel(),
              "Super+0x69");
}

TEST(KeybindingTable, ResolvesSortsAndRecordsFailures) {
    const KeyModifiers option = KeyModifiers::option;
    const std::vector<KeybindingSpec> specs = {
        spec("CMD", "q", Command::exit()),
        spec("SUPER FOO", "a", Command::reload()),
        spec("shift", "a", Command::toggleFloating()),
        spec("SUPER", "Entr", Command::reload()),
        spec("", "F5", Command::reload()),
        spec("SUPER SHIFT", "Return", Command::exec("open -a Terminal")),
    };
    // SUPER means option here, while CMD resolves to command.
    const KeybindingTable table(specs, option);

    // Failures keep spec order: the unknown modifier FOO comes before the unknown key Entr.
    ASSERT_EQ(table.failures().size(), 2u);
    EXPECT_EQ(table.failures()[0].spec, specs[1]);
    EXPECT_EQ(table.failures()[0].error.description(), "Unknown modifier 'FOO'. Use SUPER, SHIFT, CTRL, ALT or LOGO.");
    EXPECT_EQ(table.failures()[1].spec, specs[3]);
    EXPECT_EQ(table.failures()[1].error, KeybindingError::unknownKey("Entr"));
    EXPECT_EQ(table.failures()[1].error.description(), "Unknown key 'Entr'.");

    ASSERT_EQ(table.count(), 4u);
    std::vector<std::string> ids;
    for (const auto& b : table.bindings()) ids.push_back(b.id());
    // Sorted by modifier bits, then by key: none+F5 (0-96), shift+a (1-0), option+shift+Return
    // (5-36), command+q (8-12).
    EXPECT_EQ(ids, (std::vector<std::string>{"0-96", "1-0", "5-36", "8-12"}));

    EXPECT_EQ(KeybindingTable::chord(KeyModifiers::none, 96), 96);
    // chord() puts the modifier bits above bit 16 and the key code below it: command (8) with key
    // 12 is (8 << 16) | 12.
    EXPECT_EQ(KeybindingTable::chord(KeyModifiers::command, 12), (8 << 16) | 12);
    const auto f5 = table.binding(KeyModifiers::none, 96);
    ASSERT_TRUE(f5);
    EXPECT_EQ(f5->command, Command::reload());
    EXPECT_EQ(f5->spec, specs[4]);
    const auto terminal = table.binding(option | KeyModifiers::shift, 36);
    ASSERT_TRUE(terminal);
    EXPECT_EQ(terminal->command, Command::exec("open -a Terminal"));
    // The modifier set must match exactly.
    EXPECT_FALSE(table.binding(option | KeyModifiers::shift | KeyModifiers::control, 36));
    // Leaving out shift is also a different chord.
    EXPECT_FALSE(table.binding(option, 36));
    EXPECT_FALSE(table.binding(KeyModifiers::command | KeyModifiers::shift, 12));
    // Raw values whose bits would wrap around in the chord number find nothing.
    EXPECT_FALSE(table.binding(KeyModifiers(std::int64_t{1} << 48), 96));
    EXPECT_FALSE(table.binding(KeyModifiers(-1), 96));
}

// Within one modifier set the keys come in the keyboard's order, not by key code (where 5
// lies after 6 and 0 after 9).
TEST(KeybindingTable, KeysOfOneModifierSetInListOrder) {
    std::vector<KeybindingSpec> specs;
    for (const char* key : {"return", "0", "left", "6", "a", "5", "1", "9", "b"}) specs.push_back(spec("SUPER", key, Command::reload()));
    specs.push_back(spec("SUPER SHIFT", "1", Command::reload()));
    const KeybindingTable table(specs, KeyModifiers::option);
    std::vector<std::string> labels;
    for (const auto& b : table.bindings()) labels.push_back(b.shortcutLabel());
    // In this list the digits run 1 to 9 and then 0, followed by letters and then named keys. The
    // larger modifier set option+shift comes after every option-only key.
    EXPECT_EQ(labels, (std::vector<std::string>{"Alt+1", "Alt+5", "Alt+6", "Alt+9", "Alt+0", "Alt+A", "Alt+B", "Alt+Links",
                                                "Alt+Eingabe", "Alt+Umschalt+1"}));
}

TEST(KeybindingTable, LaterSpecForTheSameChordWins) {
    const std::vector<KeybindingSpec> specs = {
        spec("SUPER", "q", Command::killActive(), KeybindingSpec::Origin::profile),
        spec("SUPER", "w", Command::exit(), KeybindingSpec::Origin::profile),
        // Written differently, same chord once SUPER means option.
        spec("alt", "KEY_Q", Command::reload(), KeybindingSpec::Origin::userConfig),
    };
    const KeybindingTable table(specs, KeyModifiers::option);
    EXPECT_TRUE(table.failures().empty());
    ASSERT_EQ(table.count(), 2u);
    // specs[2] replaces the option+Q binding of specs[0], and it comes first because option+Q
    // sorts before option+W, not because of list order.
    EXPECT_EQ(table.bindings()[0].spec, specs[2]);
    EXPECT_EQ(table.bindings()[1].spec, specs[1]);
    EXPECT_EQ(table.binding(KeyModifiers::option, 12)->command, Command::reload());

    // With another super key the same specs are two different chords.
    EXPECT_EQ(KeybindingTable(specs, KeyModifiers::command).count(), 3u);
}

TEST(KeybindingTable, EmptyTable) {
    // A default-constructed table and one built from an empty list both behave as empty.
    const KeybindingTable empty;
    EXPECT_EQ(empty.count(), 0u);
    EXPECT_TRUE(empty.failures().empty());
    EXPECT_FALSE(empty.binding(KeyModifiers::none, 0));
    EXPECT_EQ(KeybindingTable({}, KeyModifiers::option).count(), 0u);
}

}  // namespace
}  // namespace mosaro
