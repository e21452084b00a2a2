// The binding editor sheet over a loaded engine: recording with the hot keys suspended, the
// hint and Save on real key events, and every way out giving the hot keys back.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <functional>

#include "KeyViewsFixture.hpp"
#include "app/keys/KeybindingEditorSheet.hpp"
#include "app/keys/ShortcutRecorder.hpp"

namespace mosaro::testing {
namespace {

using app::KeybindingEditorSheet;

// Short names for the two modifiers the chords below use; `option | KeyModifiers::command`
// combines them as flags.
constexpr KeyModifiers shift = KeyModifiers::shift;
constexpr KeyModifiers option = KeyModifiers::option;

class EditorSheetTest : public KeyViewsFixture {
protected:
    // The sheet for the binding of a chord, over a host window, shown and active.
    KeybindingEditorSheet& open(KeyModifiers modifiers, KeyCode key) {
        host = new QWidget;
        host->resize(600, 500);
        host->show();
        // `.value()` throws `std::bad_optional_access` when no binding has the chord, so each test
        // must open a chord its engine actually binds.
        sheet = new KeybindingEditorSheet(*engine, engine->bindings->binding(modifiers, key).value(), host);
        sheet->open();
        // The sheet is made the active window and waited for, so key clicks reach it and the
        // "another window in front" way out can take activation away from it.
        QApplication::setActiveWindow(sheet);
        EXPECT_TRUE(QTest::qWaitForWindowActive(sheet));
        return *sheet;
    }
    std::string hint() const { return sheet->hintLabel()->text().toStdString(); }
    std::string recorderLabel() const { return sheet->recorder()->label().toStdString(); }
    // Clicking the record button both starts a recording and, while one runs, cancels it.
    void record() {
        sheet->recordButton()->click();
        // A failed `ASSERT_TRUE` here returns only from this helper, and the calling test goes on.
        ASSERT_TRUE(sheet->model().isRecording);
    }

public:  // the ways out below reach them through the fixture
    QWidget* host = nullptr;
    // Owned by `host` as its Qt parent, so deleting `host` destroys the sheet too.
    KeybindingEditorSheet* sheet = nullptr;
};

TEST_F(EditorSheetTest, OpensOnTheBindingsOwnChord) {
    engineWith();
    auto& editor = open(option, 12);
    // The sheet has a fixed width, whatever the host's size.
    EXPECT_EQ(editor.width(), 480);
    EXPECT_EQ(recorderLabel(), "Alt+Q");
    // Opening on the binding's own chord counts as unchanged, not as a conflict, so Save stays
    // disabled.
    EXPECT_EQ(hint(), "Unverändert. SUPER entspricht derzeit Alt.");
    EXPECT_FALSE(editor.saveButton()->isEnabled());
    EXPECT_EQ(editor.resetButton(), nullptr);  // a binding of the profile
    EXPECT_EQ(editor.recordButton()->text(), QStringLiteral("Aufzeichnen"));
    // Opening the sheet alone leaves the hot keys active; only `record()` suspends them.
    EXPECT_FALSE(*engine->isCapturingShortcut);
    const auto labels = editor.findChildren<QLabel*>();
    // `findChildren` searches all descendants, so a label counts at any depth, but only on an
    // exact text match.
    const auto shows = [&](const QString& text) {
        return std::any_of(labels.begin(), labels.end(), [&](const QLabel* l) { return l->text() == text; });
    };
    EXPECT_TRUE(shows(QStringLiteral("Terminal")));
    EXPECT_TRUE(shows(QStringLiteral("exec x-terminal-emulator")));
    EXPECT_TRUE(shows(QStringLiteral("Profil \u201EHyprland (original)\u201C")));
}

TEST_F(EditorSheetTest, RecordingSuspendsTheHotKeysUntilTheChordIsCaptured) {
    engineWith();
    auto& editor = open(option, 12);
    record();
    EXPECT_TRUE(*engine->isCapturingShortcut);
    EXPECT_EQ(recorderLabel(), "Taste drücken \u2026");
    EXPECT_EQ(editor.recordButton()->text(), QStringLiteral("Abbrechen"));
    EXPECT_EQ(hint(), "Halten Sie die Modifier gedrückt und tippen Sie die Taste. Esc bricht ab.");

    // Alt+Umschalt+C belongs to "Reload configuration".
    QTest::keyClick(editor.recorder(), Qt::Key_C, Qt::AltModifier | Qt::ShiftModifier);
    // A captured chord ends the recording and gives the hot keys back, even when that chord is
    // taken.
    EXPECT_FALSE(*engine->isCapturingShortcut);
    EXPECT_FALSE(editor.model().isRecording);
    EXPECT_EQ(recorderLabel(), "Alt+Umschalt+C");
    EXPECT_EQ(hint(), "\u26A0\uFE0E Belegt durch \u201EReload configuration\u201C. Bitte ein anderes Kürzel wählen.");
    // A chord held by another binding keeps Save disabled.
    EXPECT_FALSE(editor.saveButton()->isEnabled());

    // A plain letter: no modifier.
    record();
    QTest::keyClick(editor.recorder(), Qt::Key_Z);
    EXPECT_EQ(hint(), "\u26A0\uFE0E Ein Kürzel ohne Modifier würde normales Tippen abfangen.");
    EXPECT_FALSE(editor.saveButton()->isEnabled());

    // A free chord; Escape alone then cancels a new recording and keeps it.
    record();
    // Alt with Meta is written as SUPER LOGO in the bind line and labelled Super+Alt+Z; the
    // command is carried over from the binding.
    QTest::keyClick(editor.recorder(), Qt::Key_Z, Qt::AltModifier | Qt::MetaModifier);
    EXPECT_EQ(hint(), "Wird als \u201Ebind = SUPER LOGO, Z, exec, x-terminal-emulator\u201C gespeichert.");
    EXPECT_TRUE(editor.saveButton()->isEnabled());
    record();
    // Escape during a recording cancels it, and the recorder keeps the chord captured before it.
    QTest::keyClick(editor.recorder(), Qt::Key_Escape);
    EXPECT_FALSE(*engine->isCapturingShortcut);
    EXPECT_EQ(recorderLabel(), "Super+Alt+Z");
    EXPECT_TRUE(editor.isVisible());  // Escape ended the recording, not the sheet

    // Back to its own chord: unchanged, not a conflict with itself.
    record();
    // Capturing the binding's own chord again brings back the unchanged state and disables Save.
    QTest::keyClick(editor.recorder(), Qt::Key_Q, Qt::AltModifier);
    EXPECT_EQ(hint(), "Unverändert. SUPER entspricht derzeit Alt.");
    EXPECT_FALSE(editor.saveButton()->isEnabled());
}

TEST_F(EditorSheetTest, EveryWayOutGivesTheHotKeysBackAndWritesNothing) {
    // A user bind line, so the file has contents of its own that must survive untouched.
    const std::string extra = "bind = SUPER, G, exec, open -a Ghostty\n";
    // `std::function` lets lambdas of different types share one array; each one gets the fixture
    // to reach `sheet` and `host`.
    const std::function<void(EditorSheetTest&)> ways[] = {
        [](EditorSheetTest& t) { t.sheet->findChild<QPushButton*>(QStringLiteral("cancel"))->click(); },
        [](EditorSheetTest& t) { t.sheet->reject(); },
        [](EditorSheetTest& t) { t.sheet->close(); },
        [](EditorSheetTest& t) { t.sheet->recordButton()->click(); },  // "Abbrechen" in the recorder row
        [](EditorSheetTest&) {  // another window in front
            auto* other = new QWidget;
            other->show();
            // Activating another window deactivates the sheet, and that must end the recording.
            QApplication::setActiveWindow(other);
        },
        [](EditorSheetTest& t) {  // the host goes, and the sheet with it
            // Deleting the host destroys the sheet as its child; `host` is nulled so nothing
            // deletes it again.
            delete t.host;
            t.host = nullptr;
        },
    };
    // Streamed into each failure message, so the message names which way out failed.
    int index = 0;
    for (const auto& way : ways) {
        engineWith(extra);
        const std::string before = contents();
        open(option, 5);
        // Captures Alt+X and then records again, so at the way out the sheet holds both an unsaved
        // chord and a running suspension.
        record();
        QTest::keyClick(sheet->recorder(), Qt::Key_X, Qt::AltModifier);
        record();
        EXPECT_TRUE(*engine->isCapturingShortcut);
        way(*this);
        EXPECT_FALSE(*engine->isCapturingShortcut) << index;
        // Neither the pending chord nor the way out may write to the configuration file.
        EXPECT_EQ(contents(), before) << index;
        closeAllWindows();
        ++index;
    }
}

TEST_F(EditorSheetTest, EscapeClosesTheSheetWhenNotRecording) {
    engineWith();
    const std::string before = contents();
    auto& editor = open(option, 12);
    // With no recording running, Escape reaches the dialog and rejects it.
    QTest::keyClick(&editor, Qt::Key_Escape);
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(editor.result(), QDialog::Rejected);
    EXPECT_EQ(contents(), before);
}

TEST_F(EditorSheetTest, ResetIsOfferedForBindLinesOfTheFile) {
    // A bind line in the file gives the binding a user-config origin, which is what makes the
    // reset button appear.
    engineWith("bind = SUPER, G, exec, open -a Ghostty\n");
    auto& editor = open(option, 5);
    ASSERT_NE(editor.resetButton(), nullptr);
    EXPECT_EQ(editor.resetButton()->text(), QStringLiteral("Auf Profilwert zurücksetzen"));
    const auto labels = editor.findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
                            [](const QLabel* l) { return l->text() == QStringLiteral("eigene Konfiguration"); }));
}

}  // namespace
}  // namespace mosaro::testing

namespace mosaro::testing {
namespace {

TEST_F(EditorSheetTest, SavingAProfileBindingUnbindsItsChordAndResettingBringsItBack) {
    engineWith();
    auto& editor = open(option, 12);  // Alt+Q "Terminal" of the profile
    record();
    // Meta with Alt gives the chord the command modifier, as the lookup of the moved binding below
    // shows.
    QTest::keyClick(editor.recorder(), Qt::Key_T, Qt::AltModifier | Qt::MetaModifier);
    ASSERT_TRUE(editor.saveButton()->isEnabled());
    editor.saveButton()->click();
    EXPECT_FALSE(editor.isVisible());
    EXPECT_FALSE(*engine->isCapturingShortcut);
    const std::string saved = contents();
    // Saving moves a profile binding by unbinding its old chord and adding a bind line for the new
    // one; the command is kept and the line is tagged with the binding's name.
    EXPECT_NE(saved.find("\nunbind = SUPER, Q\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\nbind = SUPER LOGO, T, exec, x-terminal-emulator    # Terminal\n"), std::string::npos) << saved;
    EXPECT_EQ(engine->bindings->binding(option, 12), std::nullopt);
    const auto moved = engine->bindings->binding(option | KeyModifiers::command, 17);
    ASSERT_TRUE(moved.has_value());
    EXPECT_EQ(moved->spec.origin, KeybindingSpec::Origin::userConfig);
    // Closes the first sheet; `open` then builds a new host and sheet for the moved chord.
    closeAllWindows();

    // The moved binding now comes from the file: its sheet offers the reset.
    auto& again = open(option | KeyModifiers::command, 17);
    ASSERT_NE(again.resetButton(), nullptr);
    again.resetButton()->click();
    EXPECT_FALSE(again.isVisible());
    const std::string reset = contents();
    // The reset removes both lines the save wrote, so the profile binding comes back on its old
    // chord.
    EXPECT_EQ(reset.find("unbind = SUPER, Q"), std::string::npos) << reset;
    EXPECT_EQ(reset.find("bind = SUPER LOGO, T"), std::string::npos) << reset;
    const auto back = engine->bindings->binding(option, 12);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->spec.origin, KeybindingSpec::Origin::profile);
}

}  // namespace
}  // namespace mosaro::testing
