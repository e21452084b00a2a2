/*
 * Tests ShortcutLookup, which decides whether a pressed chord is worth looking up and describes
 * what the binding table holds for it, and LayoutMenuShortcut, which derives a layout's menu
 * shortcut from the table. result() looks for the exact chord in a KeybindingTable. It returns
 * either a match with the binding id, label, action text and an optional unavailable reason, or an
 * unbound result that carries only the label. The unavailable chords passed in add their reason
 * text only to a match. LayoutMenuShortcut::make uses the first binding in table order that sets
 * the layout.
 */
#include <gtest/gtest.h>

#include "core/keys/LayoutMenuShortcut.hpp"
#include "core/keys/ShortcutLookup.hpp"

namespace mosaro {
namespace {

constexpr KeyModifiers shift = KeyModifiers::shift;
constexpr KeyModifiers control = KeyModifiers::control;
constexpr KeyModifiers option = KeyModifiers::option;
constexpr KeyModifiers command = KeyModifiers::command;

// The note becomes the action text of a lookup match.
KeybindingSpec spec(std::string modifiers, std::string key, Command command, std::optional<std::string> note = std::nullopt) {
    return {std::move(modifiers), std::move(key), std::move(command), KeybindingSpec::Origin::userConfig, std::move(note)};
}

// A chord qualifies only with at least one modifier. Command alone with key 12, 13 or 46 is
// excluded, but adding any modifier to those, or using another key, makes it a candidate.
TEST(ShortcutLookup, CandidatesNeedAModifierAndSpareTheThreeCommandChords) {
    struct Case {
        KeyModifiers modifiers;
        KeyCode key;
        bool candidate;
    };
    const Case cases[] = {
        {KeyModifiers::none, 12, false},      {KeyModifiers::none, 0, false},   {KeyModifiers::none, 53, false},
        {command, 12, false},                 {command, 13, false},             {command, 46, false},
        {command | shift, 12, true},          {option, 12, true},               {control | command, 13, true},
        {command | option, 46, true},         {command, 43, true},              {command, 0, true},
        {shift, 0, true},                     {control, 46, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShortcutLookup::isLookupCandidate(c.modifiers, c.key), c.candidate) << c.modifiers << " " << c.key;
}

TEST(ShortcutLookup, ResultNamesTheBindingOrSaysTheChordIsFree) {
    const KeybindingTable table({spec("SUPER", "Q", Command::exec("kitty"), "Terminal"), spec("SUPER SHIFT", "C", Command::killActive()),
                                 spec("CTRL", "Return", Command::reload())},
                                option);
    // A note is the action; without one the command's summary is.
    EXPECT_EQ(ShortcutLookup::result(option, 12, table), ShortcutLookupResult::match("4-12", "Alt+Q", "Terminal"));
    // The C binding has no note, so the action is the command's summary.
    EXPECT_EQ(ShortcutLookup::result(option | shift, 8, table),
              ShortcutLookupResult::match("5-8", "Alt+Umschalt+C", Command::killActive().summary()));
    // CTRL (2) with Return (36) gives id 2-36 and the label Strg+Eingabe.
    EXPECT_EQ(ShortcutLookup::result(control, 36, table), ShortcutLookupResult::match("2-36", "Strg+Eingabe", Command::reload().summary()));
    // Exactly this chord: a superset of the modifiers is another chord.
    EXPECT_EQ(ShortcutLookup::result(option | command, 12, table), ShortcutLookupResult::unbound("Super+Alt+Q"));
    // An unbound result still labels all four modifiers, in Super, Strg, Alt, Umschalt order.
    EXPECT_EQ(ShortcutLookup::result(control | option | shift | command, 0, table), ShortcutLookupResult::unbound("Super+Strg+Alt+Umschalt+A"));
    // Key 200 has no name, so its label shows hex 0xc8.
    EXPECT_EQ(ShortcutLookup::result(command, 200, table), ShortcutLookupResult::unbound("Super+0xc8"));
    // Equality compares the case and every payload.
    EXPECT_NE(ShortcutLookupResult::match("4-12", "Alt+Q", "Terminal"), ShortcutLookupResult::match("4-12", "Alt+Q", "Terminal "));
    // A match never equals an unbound result, even when the label text is the same.
    EXPECT_NE(ShortcutLookupResult::match("4-12", "Alt+Q", ""), ShortcutLookupResult::unbound("Alt+Q"));

    // A bound chord another program holds says why it never fires; an unbound one stays free.
    const std::vector<UnavailableChord> held{{option, 12, UnavailableChord::Reason::heldByAnotherProgram},
                                             {control, 36, UnavailableChord::Reason::noKey},
                                             {command, 200, UnavailableChord::Reason::heldByAnotherProgram}};
    // The reason text of the held chord fills the match's unavailable field.
    EXPECT_EQ(ShortcutLookup::result(option, 12, table, held),
              ShortcutLookupResult::match("4-12", "Alt+Q", "Terminal", held[0].reasonText()));
    EXPECT_EQ(ShortcutLookup::result(control, 36, table, held).asMatch()->unavailable,
              "Nicht verf\u00FCgbar: diese Tastatur hat keine Taste daf\u00FCr.");
    // A bound chord that is not in the held list gets an empty reason.
    EXPECT_EQ(ShortcutLookup::result(option | shift, 8, table, held).asMatch()->unavailable, "");
    // Held status is ignored when nothing is bound to the chord.
    EXPECT_EQ(ShortcutLookup::result(command, 200, table, held), ShortcutLookupResult::unbound("Super+0xc8"));
}

TEST(LayoutMenuShortcut, TheFirstBindingOfALayoutGivesItsCharacterAndModifiers) {
    const KeybindingTable table(
        {
            spec("SUPER CTRL", "1", Command::setLayout(LayoutKind::dwindle)),
            // Master: the first binding in table order (Alt, before Alt+Umschalt) is written as a word.
            spec("SUPER SHIFT", "2", Command::setLayout(LayoutKind::master)),
            spec("SUPER", "Return", Command::setLayout(LayoutKind::master)),
            spec("SUPER", "G", Command::setLayout(LayoutKind::grid)),
            spec("SUPER SHIFT", "x", Command::setLayout(LayoutKind::scrolling)),
            // Centered: Strg (2) comes before Alt (4) in table order.
            spec("SUPER", "c", Command::setLayout(LayoutKind::centered)),
            spec("CTRL", "z", Command::setLayout(LayoutKind::centered)),
            spec("CMD", "Ä", Command::setLayout(LayoutKind::masterLeft)),
        },
        option);
    using S = LayoutMenuShortcut;
    // dwindle's only binding is SUPER CTRL 1, which gives the character 1 with control|option.
    EXPECT_EQ(S::make(LayoutKind::dwindle, table), (S{"1", control | option}));
    // Master's first binding in table order is Alt+Return, a named key, so there is no shortcut.
    EXPECT_EQ(S::make(LayoutKind::master, table), std::nullopt);
    // The letter comes back lower-case: G gives g.
    EXPECT_EQ(S::make(LayoutKind::grid, table), (S{"g", option}));
    EXPECT_EQ(S::make(LayoutKind::scrolling, table), (S{"x", option | shift}));
    EXPECT_EQ(S::make(LayoutKind::centered, table), (S{"z", control}));
    // No binding sets masterRight.
    EXPECT_EQ(S::make(LayoutKind::masterRight, table), std::nullopt);
    // A key the table cannot resolve is not in the table at all.
    EXPECT_EQ(S::make(LayoutKind::masterLeft, table), std::nullopt);
}

}  // namespace
}  // namespace mosaro
