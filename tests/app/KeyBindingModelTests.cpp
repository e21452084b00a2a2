// The key-binding views' rules on plain values: the rows' texts and search, the editor's
// hint, preview and Save rule, and the cheat sheet's status bar.

#include <gtest/gtest.h>

#include "app/keys/BindingRows.hpp"
#include "app/keys/KeybindingEditorModel.hpp"
#include "app/keys/LookupStatus.hpp"

namespace mosaro::app {
namespace {

// Short names for the modifier flags keep the cases and row lookups compact; option is also the
// modifier that the table below makes SUPER resolve to.
constexpr KeyModifiers shift = KeyModifiers::shift;
constexpr KeyModifiers control = KeyModifiers::control;
constexpr KeyModifiers option = KeyModifiers::option;
constexpr KeyModifiers command = KeyModifiers::command;
using Origin = KeybindingSpec::Origin;

// Defaults to the profile origin with no note, so each table entry below spells out only what
// differs from a plain profile binding.
KeybindingSpec spec(std::string modifiers, std::string key, Command command, Origin origin = Origin::profile,
                    std::optional<std::string> note = std::nullopt) {
    return {std::move(modifiers), std::move(key), std::move(command), origin, std::move(note)};
}

// Alt stands for SUPER.
const KeybindingTable& table() {
    // Built once on the first call and shared by every test, so the tests only read it. The
    // entries mix both origins, noted and note-less rows, accents and ß, which is what the search
    // cases rely on.
    static const KeybindingTable t(
        {
            spec("SUPER", "Q", Command::exec("kitty"), Origin::profile, "Terminal"),
            spec("SUPER SHIFT", "Q", Command::killActive(), Origin::profile, "Fenster schließen"),
            spec("SUPER", "P", Command::pseudo()),
            spec("SUPER", "1", Command::workspace(WorkspaceTarget::index(1)), Origin::profile, "Erste Fläche"),
            spec("CTRL", "E", Command::exec("café"), Origin::userConfig, "Éditeur"),
            spec("SUPER", "C", Command::killActive(), Origin::userConfig, "Schließen"),
        },
        option);
    return t;
}

// value() throws std::bad_optional_access when no binding has the chord, so a mistyped modifier or
// code fails the test loudly instead of yielding an empty row.
ResolvedBinding row(KeyModifiers modifiers, KeyCode code) { return table().binding(modifiers, code).value(); }

// Only the SUPER key differs from the defaults, so the hint and preview texts vary by nothing but
// what SUPER stands for.
MosaroConfig configWithSuper(KeyModifiers superKey) {
    MosaroConfig config = MosaroConfig::defaults();
    config.input.modKey = superKey;
    return config;
}

// Reduces rows to their ids so that filtered results compare as ordered string lists.
std::vector<std::string> ids(const std::vector<ResolvedBinding>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.id());
    return out;
}

// Row(option, 12) is the SUPER Q profile row with the note Terminal; the shortcut column shows
// SUPER as Alt because the table resolves SUPER to option.
TEST(BindingRows, ColumnTexts) {
    const auto terminal = row(option, 12);
    EXPECT_EQ(BindingRows::shortcut(terminal), "Alt+Q");
    EXPECT_EQ(BindingRows::action(terminal), "Terminal");
    EXPECT_EQ(BindingRows::dispatcher(terminal), "exec kitty");
    EXPECT_EQ(BindingRows::source(terminal), "Profil");
    // The CTRL E entry comes from the user config, so its source reads "eigene" where profile rows
    // read "Profil".
    EXPECT_EQ(BindingRows::source(row(control, 14)), "eigene");
    EXPECT_FALSE(BindingRows::isDimmed(terminal));
    // A binding without a note is dimmed, and its action column falls back to the command's
    // summary.
    const auto pseudo = row(option, 35);
    EXPECT_TRUE(BindingRows::isDimmed(pseudo));
    EXPECT_EQ(BindingRows::action(pseudo), Command::pseudo().summary());
}

TEST(BindingRows, SearchIsCaseAndDiacriticInsensitiveOverTheScopesTexts) {
    using Scope = BindingRows::Scope;
    const auto& all = table().bindings();
    struct Case {
        std::string search;
        Scope scope;
        std::vector<std::string> rows;
    };
    // Expected ids are compared as ordered lists, so filtered must return exactly this order.
    // "Super" finds nothing because shortcuts read Alt, not the spec's word; "Alt+Umschalt" finds
    // only SUPER SHIFT Q. "SCHLIEßEN" matches both "Fenster schließen" and "Schließen". "café"
    // lives only in the dispatcher text, so it is found only when the scope includes the
    // dispatcher. The search is not trimmed: one blank matches rows whose texts contain a space,
    // two blanks match none.
    const Case cases[] = {
        {"", Scope::shortcutAndAction, ids(all)},
        {"Super", Scope::shortcutActionAndDispatcher, {}},
        {"Alt+Umschalt", Scope::shortcutAndAction, {"5-12"}},
        {"Strg", Scope::shortcutAndAction, {"2-14"}},
        {"SCHLIEßEN", Scope::shortcutAndAction, {"4-8", "5-12"}},
        {"editeur", Scope::shortcutAndAction, {"2-14"}},                    // accents and case
        {"CAFE", Scope::shortcutActionAndDispatcher, {"2-14"}},             // through the dispatcher only
        {"cafe", Scope::shortcutAndAction, {}},                             // the cheat sheet does not search it
        {"workspace", Scope::shortcutActionAndDispatcher, {"4-18"}},       // note "Erste Fläche" does not say it
        {"workspace", Scope::shortcutAndAction, {}},
        {" ", Scope::shortcutAndAction, {"4-18", "4-35", "5-12"}},          // blanks are characters
        {"  ", Scope::shortcutAndAction, {}},
    };
    // Streaming the search text names the failing case in the test output.
    for (const auto& c : cases)
        EXPECT_EQ(ids(BindingRows::filtered(all, c.search, c.scope)), c.rows) << "'" << c.search << "'";
}

// Selected resolves an id only among the rows passed in, so a selection hidden by the filter
// counts as no selection.
TEST(BindingRows, SelectedIsTheSelectionAmongTheRowsShown) {
    // Only the SUPER Q row's note contains "Terminal", so shown holds that single row.
    const auto shown = BindingRows::filtered(table().bindings(), "Terminal", BindingRows::Scope::shortcutAndAction);
    EXPECT_EQ(BindingRows::selected(shown, "4-12"), row(option, 12));
    EXPECT_EQ(BindingRows::selected(shown, "5-12"), std::nullopt);  // filtered out
    EXPECT_EQ(BindingRows::selected(shown, std::nullopt), std::nullopt);
}

// A fresh editor holds its binding's own chord, which counts as unchanged and cannot be saved. The
// hint names what SUPER currently maps to through description(), tried here with one modifier, two
// and none.
TEST(KeybindingEditorModel, OpensUnchangedWithSaveDisabled) {
    for (const KeyModifiers superKey : {option, command | control, KeyModifiers::none}) {
        const KeybindingEditorModel editor(row(option, 12));
        const auto config = configWithSuper(superKey);
        EXPECT_TRUE(editor.isUnchanged());
        EXPECT_FALSE(editor.canSave(table()));
        EXPECT_EQ(editor.hint(config, table()), "Unverändert. SUPER entspricht derzeit " + superKey.description() + ".");
        EXPECT_FALSE(editor.hintIsWarning(table()));
    }
    // With no SUPER modifier set, the description renders as an em dash.
    EXPECT_EQ(KeybindingEditorModel(row(option, 12)).hint(configWithSuper(KeyModifiers::none), table()),
              "Unverändert. SUPER entspricht derzeit \u2014.");
}

// Each case sets the editor's public fields directly rather than through capture, so isRecording
// stays exactly as the case sets it.
TEST(KeybindingEditorModel, HintAndSaveFollowTheRecordedChord) {
    const auto config = configWithSuper(option);
    struct Case {
        const char* what;
        KeyModifiers modifiers;
        std::optional<KeyCode> key;
        bool recording;
        std::string hint;
        bool warning;
        bool canSave;
    };
    // The precedence these cases pin: recording overrides everything and still allows Save. A
    // chord held by another binding warns and blocks Save, quoting that binding's note or, lacking
    // one, its command summary. No modifier gives a cautionary text, yet hintIsWarning stays
    // false. The own chord reads as unchanged. A free chord previews the line to be written, with
    // the edited binding's dispatcher; the extra command modifier is written as LOGO. A key
    // without a name previews an empty line but can be saved; no key at all cannot.
    const Case cases[] = {
        {"recording", option, 0, true, "Halten Sie die Modifier gedrückt und tippen Sie die Taste. Esc bricht ab.", false, true},
        {"taken by another binding", option | shift, 12, false,
         "\u26A0\uFE0E Belegt durch \u201EFenster schließen\u201C. Bitte ein anderes Kürzel wählen.", true, false},
        {"taken by a binding without note", option, 35, false,
         "\u26A0\uFE0E Belegt durch \u201E" + Command::pseudo().summary() + "\u201C. Bitte ein anderes Kürzel wählen.", true, false},
        {"no modifier", KeyModifiers::none, 0, false, "\u26A0\uFE0E Ein Kürzel ohne Modifier würde normales Tippen abfangen.",
         false, false},
        {"back to its own chord", option, 12, false, "Unverändert. SUPER entspricht derzeit Alt.", false, false},
        {"free", option | command, 36, false, "Wird als \u201Ebind = SUPER LOGO, RETURN, exec, kitty\u201C gespeichert.", false, true},
        {"free, without SUPER", control | shift, 0, false, "Wird als \u201Ebind = CTRL SHIFT, A, exec, kitty\u201C gespeichert.",
         false, true},
        {"a key without a name", option, 200, false, "Wird als \u201E\u201C gespeichert.", false, true},
        {"no key", option, std::nullopt, false, "Wird als \u201E\u201C gespeichert.", false, false},
    };
    // A fresh editor per case keeps one case's fields from leaking into the next.
    for (const auto& c : cases) {
        KeybindingEditorModel editor(row(option, 12));
        editor.modifiers = c.modifiers;
        editor.keyCode = c.key;
        editor.isRecording = c.recording;
        EXPECT_EQ(editor.hint(config, table()), c.hint) << c.what;
        EXPECT_EQ(editor.hintIsWarning(table()), c.warning) << c.what;
        EXPECT_EQ(editor.canSave(table()), c.canSave) << c.what;
    }
}

// A conflict is any other binding on the chord regardless of its command; returning to the edited
// binding's own chord is no conflict.
TEST(KeybindingEditorModel, AConflictIsAnotherBindingOfTheChordWhateverItsCommand) {
    const auto terminal = row(option, 12);
    KeybindingEditorModel editor(terminal);
    editor.capture(option | shift, 12);
    EXPECT_EQ(editor.conflictingBinding(table()), row(option | shift, 12));
    editor.capture(option, 12);
    EXPECT_EQ(editor.conflictingBinding(table()), std::nullopt);
    // Another binding to the same command is a conflict all the same.
    KeybindingEditorModel close(row(option, 8));
    // Row(option, 8) is SUPER C, which runs killActive just like the SUPER SHIFT Q row it collides
    // with.
    close.capture(option | shift, 12);
    EXPECT_EQ(close.conflictingBinding(table()), row(option | shift, 12));
}

// The preview writes the chord in config-file terms: with SUPER as option, control|option becomes
// "SUPER CTRL"; with SUPER as command, option is no longer SUPER and is written as ALT. The note
// "Éditeur" never appears in the line.
TEST(KeybindingEditorModel, CaptureEndsRecordingAndPreviewLeavesTheNoteOut) {
    KeybindingEditorModel editor(row(control, 14));
    editor.isRecording = true;
    editor.capture(control | option, 14);
    EXPECT_FALSE(editor.isRecording);
    EXPECT_EQ(editor.previewLine(configWithSuper(option)), "bind = SUPER CTRL, E, exec, café");
    EXPECT_EQ(editor.previewLine(configWithSuper(command)), "bind = CTRL ALT, E, exec, café");
}

// The source text names the profile from the config's profile kind, and only a user-config binding
// offers a reset.
TEST(KeybindingEditorModel, SummaryRowsAndTheResetOffer) {
    MosaroConfig config = configWithSuper(option);
    config.keybinds.profile = KeybindingProfileKind::omarchy;
    const KeybindingEditorModel profile(row(option, 12));
    EXPECT_EQ(profile.actionText(), "Terminal");
    EXPECT_EQ(profile.dispatcherText(), "exec kitty");
    EXPECT_EQ(profile.previousChord(), "Alt+Q");
    EXPECT_EQ(profile.sourceText(config), "Profil \u201EOmarchy\u201C");
    EXPECT_FALSE(profile.offersReset());
    const KeybindingEditorModel own(row(control, 14));
    EXPECT_EQ(own.sourceText(config), "eigene Konfiguration");
    EXPECT_TRUE(own.offersReset());
}

// LookupStatus::of takes whether lookup mode is active and the optional last result; the four
// cases below are inactive, waiting, unbound and matched.
TEST(LookupStatus, FourStates) {
    using Tone = LookupStatus::Tone;
    const auto inactive = LookupStatus::of(false, std::nullopt);
    EXPECT_EQ(inactive.symbol, "moon.zzz");
    EXPECT_EQ(inactive.message,
              "Fenster nach vorn holen, um Kürzel nachzuschlagen. Im Hintergrund lösen Kürzel wieder normal aus.");
    EXPECT_EQ(inactive.symbolTone, Tone::secondary);
    EXPECT_EQ(inactive.background, Tone::grey);

    const auto waiting = LookupStatus::of(true, std::nullopt);
    EXPECT_EQ(waiting.symbol, "keyboard");
    EXPECT_EQ(waiting.symbolTone, Tone::accent);
    EXPECT_EQ(waiting.message, "Drücken Sie ein Tastenkürzel \u2014 die passende Zeile wird markiert. Solange dieses Fenster "
                               "vorn ist, lösen Kürzel nichts aus.");
    EXPECT_EQ(waiting.messageTone, Tone::secondary);
    EXPECT_EQ(waiting.background, Tone::grey);

    const auto free = LookupStatus::of(true, ShortcutLookupResult::unbound("Alt+Umschalt+Z"));
    EXPECT_EQ(free.symbol, "questionmark.circle");
    EXPECT_EQ(free.message, "Alt+Umschalt+Z ist nicht belegt.");
    EXPECT_EQ(free.symbolTone, Tone::orange);
    EXPECT_EQ(free.messageTone, Tone::primary);
    EXPECT_EQ(free.background, Tone::orange);

    const auto bound = LookupStatus::of(true, ShortcutLookupResult::match("4-12", "Alt+Q", "Terminal"));
    EXPECT_EQ(bound.symbol, "checkmark.circle.fill");
    EXPECT_EQ(bound.message, "Alt+Q \u2192 Terminal   \u00B7   Zeile ist markiert, \u201EBearbeiten \u2026\u201C legt sie um.");
    EXPECT_EQ(bound.symbolTone, Tone::green);
    EXPECT_EQ(bound.background, Tone::green);

    // The icon follows the mode first; colour and background the result alone.
    const auto stale = LookupStatus::of(false, ShortcutLookupResult::unbound("Alt+Z"));
    // A stale result while inactive keeps the moon icon, yet the orange background still comes
    // from the unbound result.
    EXPECT_EQ(stale.symbol, "moon.zzz");
    EXPECT_EQ(stale.background, Tone::orange);
}

}  // namespace
}  // namespace mosaro::app
