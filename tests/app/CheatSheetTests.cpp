// The key-binding cheat sheet with real key events (offscreen): lookup mode exactly while
// the window is active, the status bar's states, the search, and the way out.

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "KeyViewsFixture.hpp"
#include "app/keys/BindingList.hpp"
#include "app/keys/KeybindingEditorSheet.hpp"
#include "app/keys/ShortcutRecorder.hpp"
#include "app/windows/CheatSheetWindow.hpp"

namespace mosaro::testing {
namespace {

using app::CheatSheetWindow;

// This is the status text while lookup mode is on, which means while the sheet is the active
// window.
constexpr const char* waiting =
    "Drücken Sie ein Tastenkürzel \u2014 die passende Zeile wird markiert. Solange dieses Fenster vorn ist, lösen Kürzel nichts aus.";
// This is the status text while the sheet is open but in the background.
constexpr const char* asleep =
    "Fenster nach vorn holen, um Kürzel nachzuschlagen. Im Hintergrund lösen Kürzel wieder normal aus.";

class CheatSheetTest : public KeyViewsFixture {
protected:
    // Builds the engine with the extra configuration, then shows the sheet and activates it, so
    // every test starts in lookup mode with the waiting text.
    CheatSheetWindow& openSheet(const std::string& extra = {}) {
        engineWith(extra);
        window = new CheatSheetWindow(*engine);
        window->show();
        activate(window);
        return *window;
    }
    // Lookup mode follows activation, so activate waits until the platform reports the window as
    // active and fails the test if that never happens.
    static void activate(QWidget* w) {
        QApplication::setActiveWindow(w);
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
    }
    std::string status() const { return window->statusBar()->message().toStdString(); }
    std::string search() const { return window->searchField()->text().toStdString(); }
    // A key press as the user makes it: to the widget with the focus.
    void press(Qt::Key key, Qt::KeyboardModifiers flags = Qt::NoModifier) {
        // When nothing has focus, the key goes to the sheet window itself.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window;
        QTest::keyClick(target, key, flags);
    }

    CheatSheetWindow* window = nullptr;
};

TEST_F(CheatSheetTest, LookupModeFollowsTheWindowsActivation) {
    auto& sheet = openSheet();
    std::vector<bool> capturing;
    // observe records only changes made after registration. The sheet was already capturing, so
    // the record starts with the false from deactivation and ends as false, true, false.
    const auto observer = engine->isCapturingShortcut.observe([&capturing](const bool& on) { capturing.push_back(on); });
    EXPECT_TRUE(sheet.isLookupActive());
    EXPECT_TRUE(*engine->isCapturingShortcut);
    EXPECT_EQ(status(), waiting);
    EXPECT_EQ(sheet.statusBar()->symbol(), QStringLiteral("keyboard"));

    auto* other = new QWidget;
    other->show();
    activate(other);
    EXPECT_FALSE(sheet.isLookupActive());
    EXPECT_FALSE(*engine->isCapturingShortcut);
    EXPECT_EQ(status(), asleep);
    EXPECT_EQ(sheet.statusBar()->symbol(), QStringLiteral("moon.zzz"));

    activate(&sheet);  // back in front: on again without a key press
    EXPECT_TRUE(*engine->isCapturingShortcut);
    EXPECT_EQ(status(), waiting);

    sheet.close();  // closing destroys the window: the hot keys come back
    // Flushing the deferred deletion destroys the closed window, and its destruction turns
    // capturing off.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(*engine->isCapturingShortcut);
    EXPECT_EQ(capturing, (std::vector<bool>{false, true, false}));
}

TEST_F(CheatSheetTest, HidingAndDestroyingEndLookupMode) {
    // Lookup mode ends at once both when the sheet is hidden and when it is deleted.
    // closeAllWindows clears what remains before the next round.
    for (const bool destroy : {false, true}) {
        auto& sheet = openSheet();
        ASSERT_TRUE(*engine->isCapturingShortcut);
        if (destroy) delete &sheet;
        else sheet.hide();
        EXPECT_FALSE(*engine->isCapturingShortcut) << destroy;
        closeAllWindows();
    }
}

// A bound chord the window manager holds is looked up like any other, and the bar and the row
// say that it never fires and why.
TEST_F(CheatSheetTest, AChordHeldElsewhereIsShownAsUnavailable) {
    auto& sheet = openSheet();
    // The unavailable chords are set after the sheet is open, and the list follows them without
    // reopening. The Alt+Q row's second column ends with the unavailable suffix, and a press still
    // selects the row but shows the warning symbol.
    engine->unavailableChords.set(
        {{KeyModifiers::option, *KeyCodeTable::code("Q"), UnavailableChord::Reason::heldByAnotherProgram}});
    EXPECT_TRUE(sheet.list()->topLevelItem(0) != nullptr);
    bool marked = false;
    for (int i = 0; i < sheet.list()->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = sheet.list()->topLevelItem(i);
        if (item->text(0) == QStringLiteral("Alt+Q")) marked = item->text(1).endsWith(QStringLiteral("nicht verf\u00FCgbar"));
    }
    EXPECT_TRUE(marked);
    press(Qt::Key_Q, Qt::AltModifier);
    EXPECT_EQ(status(), "Alt+Q \u2192 Terminal   \u00B7   Nicht verf\u00FCgbar: ein anderes Programm (etwa der "
                        "Fenstermanager) belegt dieses K\u00FCrzel.");
    EXPECT_EQ(sheet.statusBar()->symbol(), QStringLiteral("exclamationmark.triangle"));
    EXPECT_EQ(selectedShortcuts(sheet.list()), std::vector<std::string>{"Alt+Q"});
}

TEST_F(CheatSheetTest, ABoundCombinationSelectsItsRowAndTheBarSaysWhatItDoes) {
    auto& sheet = openSheet();
    EXPECT_FALSE(sheet.editButton()->isEnabled());
    // A bound chord is consumed by the lookup. It selects its row, enables editing and leaves the
    // search field empty.
    press(Qt::Key_Q, Qt::AltModifier);
    EXPECT_EQ(status(), "Alt+Q \u2192 Terminal   \u00B7   Zeile ist markiert, \u201EBearbeiten \u2026\u201C legt sie um.");
    EXPECT_EQ(sheet.statusBar()->symbol(), QStringLiteral("checkmark.circle.fill"));
    EXPECT_EQ(selectedShortcuts(sheet.list()), std::vector<std::string>{"Alt+Q"});
    EXPECT_TRUE(sheet.editButton()->isEnabled());
    EXPECT_EQ(search(), "");  // consumed: nothing typed

    // Unbound: the orange bar, the selection cleared, the search kept.
    sheet.searchField()->setFocus();
    QTest::keyClicks(sheet.searchField(), QStringLiteral("fenster"));  // plain letters are typed
    EXPECT_EQ(search(), "fenster");
    // Alt+Shift+Z is unbound. The bar shows the question symbol, the selection is cleared and
    // editing is disabled, but the typed search stays.
    press(Qt::Key_Z, Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_EQ(status(), "Alt+Umschalt+Z ist nicht belegt.");
    EXPECT_EQ(sheet.statusBar()->symbol(), QStringLiteral("questionmark.circle"));
    EXPECT_TRUE(sheet.list()->selectedItems().isEmpty());
    EXPECT_EQ(sheet.selection(), std::nullopt);
    EXPECT_EQ(search(), "fenster");
    EXPECT_FALSE(sheet.editButton()->isEnabled());

    // A shifted letter is a lookup too, not a capital in the field.
    press(Qt::Key_N, Qt::ShiftModifier);
    EXPECT_EQ(status(), "Umschalt+N ist nicht belegt.");
    EXPECT_EQ(search(), "fenster");

    // A bound row the search hides: the search is cleared and the row selected.
    press(Qt::Key_1, Qt::AltModifier);
    EXPECT_EQ(search(), "");
    EXPECT_EQ(selectedShortcuts(sheet.list()), std::vector<std::string>{"Alt+1"});
    // After the search is cleared every binding is listed again, so the row count equals the
    // engine's binding count.
    EXPECT_EQ(sheet.list()->topLevelItemCount(), static_cast<int>(engine->bindings->count()));
    EXPECT_TRUE(sheet.editButton()->isEnabled());

    // The result stays until lookup mode ends.
    auto* other = new QWidget;
    other->show();
    activate(other);
    // Deactivation clears the lookup result, and reactivation shows the waiting text instead of
    // the old result.
    EXPECT_EQ(sheet.lookup(), std::nullopt);
    activate(&sheet);
    EXPECT_EQ(status(), waiting);
}

// The search ignores case, since TERMINAL finds the Terminal row. It matches only the shortcut and
// action columns, so a dispatcher name finds nothing. Alt+Umschalt matches more than ten rows, and
// each of them starts with it.
TEST_F(CheatSheetTest, TheSearchLooksAtShortcutAndActionOnly) {
    auto& sheet = openSheet();
    sheet.searchField()->setText(QStringLiteral("TERMINAL"));
    EXPECT_EQ(column(sheet.list(), 0), std::vector<std::string>{"Alt+Q"});
    sheet.searchField()->setText(QStringLiteral("movetoworkspace"));  // a dispatcher text
    EXPECT_EQ(sheet.list()->topLevelItemCount(), 0);
    sheet.searchField()->setText(QStringLiteral("Alt+Umschalt"));
    EXPECT_GT(sheet.list()->topLevelItemCount(), 10);
    for (const auto& shortcut : column(sheet.list(), 0)) EXPECT_TRUE(shortcut.starts_with("Alt+Umschalt")) << shortcut;
}

TEST_F(CheatSheetTest, ASelectionTheSearchHidesIsKeptForWhenTheRowComesBack) {
    auto& sheet = openSheet();
    press(Qt::Key_Q, Qt::AltModifier);
    ASSERT_TRUE(sheet.editButton()->isEnabled());
    // A filter that hides the selected row leaves selected() empty and disables editing. The
    // selection itself survives, so widening the filter to "term" selects Alt+Q again.
    sheet.searchField()->setText(QStringLiteral("nichts passt hierauf"));
    EXPECT_EQ(sheet.list()->topLevelItemCount(), 0);
    EXPECT_EQ(sheet.selected(), std::nullopt);
    EXPECT_FALSE(sheet.editButton()->isEnabled());
    sheet.searchField()->setText(QStringLiteral("term"));
    EXPECT_EQ(selectedShortcuts(sheet.list()), std::vector<std::string>{"Alt+Q"});
    EXPECT_TRUE(sheet.editButton()->isEnabled());
}

TEST_F(CheatSheetTest, CommandQWAndMKeepTheirMeaning) {
    auto& sheet = openSheet();
    int triggered = 0;
    // Meta+Q, Meta+W and Meta+M reach the window's own actions. Meta+K also has an action but is
    // looked up instead, so the count stays at 3 and the bar reports Super+K as unbound.
    for (const Qt::Key key : {Qt::Key_Q, Qt::Key_W, Qt::Key_M, Qt::Key_K}) {
        auto* action = new QAction(&sheet);
        action->setShortcut(QKeySequence(Qt::META | key));
        sheet.addAction(action);
        QObject::connect(action, &QAction::triggered, [&triggered] { ++triggered; });
    }
    sheet.list()->setFocus();
    for (const Qt::Key key : {Qt::Key_Q, Qt::Key_W, Qt::Key_M}) press(key, Qt::MetaModifier);
    EXPECT_EQ(triggered, 3);
    EXPECT_EQ(sheet.lookup(), std::nullopt);
    press(Qt::Key_K, Qt::MetaModifier);  // any other command chord is looked up instead
    EXPECT_EQ(triggered, 3);
    EXPECT_EQ(status(), "Super+K ist nicht belegt.");
}

TEST_F(CheatSheetTest, WhileTheEditorIsOpenKeysGoToTheSheet) {
    auto& sheet = openSheet();
    press(Qt::Key_Q, Qt::AltModifier);
    sheet.editButton()->click();
    ASSERT_NE(sheet.editor(), nullptr);
    EXPECT_EQ(sheet.editor()->model().binding().shortcutLabel(), "Alt+Q");
    // While the editor is open, a chord passed straight to handle() is refused and the selection
    // stays "4-12", so no lookup replaces the row being edited.
    EXPECT_FALSE(sheet.handle(KeyModifiers::option, 8));
    EXPECT_EQ(sheet.selection(), std::optional<std::string>("4-12"));

    // Activating the editor makes the sheet inactive and ends lookup. The record button turns
    // capturing on again for the recorder, which labels the chord it receives.
    activate(sheet.editor());
    EXPECT_FALSE(*engine->isCapturingShortcut);  // the cheat sheet is no longer in front
    sheet.editor()->recordButton()->click();
    EXPECT_TRUE(*engine->isCapturingShortcut);
    QTest::keyClick(sheet.editor()->recorder(), Qt::Key_M, Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_EQ(sheet.editor()->recorder()->label(), QStringLiteral("Alt+Umschalt+M"));
    // reject closes the editor. After the sheet is reactivated and deferred deletions are flushed,
    // editor() is null, and the next chord is a lookup again.
    sheet.editor()->reject();
    activate(&sheet);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(sheet.editor(), nullptr);
    EXPECT_TRUE(*engine->isCapturingShortcut);  // lookup mode again
    press(Qt::Key_C, Qt::AltModifier);
    EXPECT_EQ(selectedShortcuts(sheet.list()), std::vector<std::string>{"Alt+C"});
}

TEST_F(CheatSheetTest, HeaderNamesTheProfileAndWhatSuperStandsFor) {
    auto& sheet = openSheet();
    EXPECT_EQ(text(sheet.profileLine()), "Profil: Hyprland (original) \u00B7 SUPER = Alt");
    std::string changed = contents();
    // The replaced lengths 13 and 18 are the lengths of "mod_key = alt" and "profile = hyprland".
    // Rewriting and reloading the file changes both the profile name and the SUPER text in the
    // header.
    changed.replace(changed.find("mod_key = alt"), 13, "mod_key = ctrl+cmd");
    changed.replace(changed.find("profile = hyprland"), 18, "profile = omarchy");
    write(changed);
    engine->reload(OperationSource::configurationFile);
    EXPECT_EQ(text(sheet.profileLine()), "Profil: Omarchy \u00B7 SUPER = Super+Strg");
    MosaroConfig withoutMain = *engine->config;  // no file gives an empty set, the value can
    withoutMain.input.modKey = KeyModifiers::none;
    engine->config.set(withoutMain);
    // A mod key of none is shown as a dash.
    EXPECT_EQ(text(sheet.profileLine()), "Profil: Omarchy \u00B7 SUPER = \u2014");
}

}  // namespace
}  // namespace mosaro::testing
