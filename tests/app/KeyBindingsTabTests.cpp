// The key-bindings tab of the settings over a loaded engine: rows, search, count, the
// profile picker's write, selection and the ways into the editor.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "KeyViewsFixture.hpp"
#include "app/keys/BindingList.hpp"
#include "app/keys/KeybindingEditorSheet.hpp"
#include "app/settings/KeyBindingsTab.hpp"
#include "core/config/KeybindingProfileKind.hpp"

namespace mosaro::testing {
namespace {

using app::BindingList;
using app::KeyBindingsTab;

// The tab has no parent, so it is a top-level widget that the fixture's destructor deletes along
// with every other window; the raw pointer therefore owns nothing.
class KeyBindingsTabTest : public KeyViewsFixture {
protected:
    // Resizing and showing give the rows real geometry, which the double-click test needs for
    // visualItemRect.
    KeyBindingsTab& makeTab(const std::string& extra = {}, const std::string& profile = "hyprland") {
        auto& engine = engineWith(extra, profile);
        tab = new KeyBindingsTab(engine);
        tab->resize(700, 600);
        tab->show();
        return *tab;
    }
    KeyBindingsTab* tab = nullptr;
};

// The appended bindd line adds a user-config row with its own description; ASSERT_GT guards that
// the default profile actually loaded before counts are compared.
TEST_F(KeyBindingsTabTest, ShowsEveryChordInTableOrderWithItsTexts) {
    auto& view = makeTab("bindd = SUPER SHIFT, M, Mail öffnen, exec, open -a Mail\n");
    const auto& table = engine->bindings->bindings();
    ASSERT_GT(table.size(), 40u);
    EXPECT_EQ(view.list()->topLevelItemCount(), static_cast<int>(table.size()));
    EXPECT_EQ(text(view.countLabel()), std::to_string(table.size()) + " aktive Kürzel \u00B7 Doppelklick bearbeitet");
    EXPECT_EQ(view.list()->headerItem()->text(0), QStringLiteral("Kürzel"));
    EXPECT_EQ(view.list()->headerItem()->text(3), QStringLiteral("Quelle"));
    // The list shows rows in exactly the order of the engine's bindings().
    for (int i = 0; i < view.list()->topLevelItemCount(); ++i)
        EXPECT_EQ(view.list()->topLevelItem(i)->text(0).toStdString(), table[static_cast<std::size_t>(i)].shortcutLabel());

    // Returns null when no row has the shortcut, and each caller's ASSERT_NE stops before any
    // dereference.
    const auto find = [&](const std::string& shortcut) -> QTreeWidgetItem* {
        for (int i = 0; i < view.list()->topLevelItemCount(); ++i)
            if (view.list()->topLevelItem(i)->text(0).toStdString() == shortcut) return view.list()->topLevelItem(i);
        return nullptr;
    };
    QTreeWidgetItem* mail = find("Alt+Umschalt+M");
    ASSERT_NE(mail, nullptr);
    EXPECT_EQ(mail->text(1), QStringLiteral("Mail öffnen"));
    EXPECT_EQ(mail->text(2), QStringLiteral("exec open -a Mail"));
    EXPECT_EQ(mail->text(3), QStringLiteral("eigene"));
    QTreeWidgetItem* terminal = find("Alt+Q");
    ASSERT_NE(terminal, nullptr);
    EXPECT_EQ(terminal->text(3), QStringLiteral("Profil"));
    // The pseudo dispatcher's action is dimmed, the others are not.
    QTreeWidgetItem* pseudo = find("Alt+P");
    ASSERT_NE(pseudo, nullptr);
    // The dimmed action gets an explicit colour different from the window text, while the terminal
    // row sets no brush at all.
    EXPECT_NE(pseudo->foreground(1).color(), view.palette().color(QPalette::WindowText));
    EXPECT_EQ(terminal->foreground(1).style(), Qt::NoBrush);
}

// The count label always reports the whole table, never the number of rows the search leaves
// visible.
TEST_F(KeyBindingsTabTest, SearchFiltersButTheCountIsTheWholeTable) {
    auto& view = makeTab();
    const std::size_t total = engine->bindings->count();
    view.searchField()->setText(QStringLiteral("movetoworkspace"));  // dispatcher text; the notes say "Move window to …"
    EXPECT_EQ(column(view.list(), 0),  // in the keyboard's order: 1 … 9, 0
              (std::vector<std::string>{"Alt+Umschalt+1", "Alt+Umschalt+2", "Alt+Umschalt+3", "Alt+Umschalt+4",
                                        "Alt+Umschalt+5", "Alt+Umschalt+6", "Alt+Umschalt+7", "Alt+Umschalt+8",
                                        "Alt+Umschalt+9", "Alt+Umschalt+0"}));
    EXPECT_EQ(text(view.countLabel()), std::to_string(total) + " aktive Kürzel \u00B7 Doppelklick bearbeitet");
    view.searchField()->setText(QStringLiteral("TERMINAL"));
    EXPECT_EQ(column(view.list(), 0), std::vector<std::string>{"Alt+Q"});
    view.searchField()->setText(QStringLiteral("nichts dergleichen"));
    EXPECT_EQ(view.list()->topLevelItemCount(), 0);
    view.searchField()->clear();
    EXPECT_EQ(view.list()->topLevelItemCount(), static_cast<int>(total));
}

// The selection survives filtering: once hidden it disables Edit, and clearing the search brings
// back both the row's selection and the button.
TEST_F(KeyBindingsTabTest, ASelectionHiddenByTheSearchDisablesEditingUntilItShowsAgain) {
    auto& view = makeTab();
    EXPECT_FALSE(view.editButton()->isEnabled());
    view.list()->setCurrentItem(view.list()->topLevelItem(3));  // as a click does
    const std::string chosen = view.list()->topLevelItem(3)->text(0).toStdString();
    EXPECT_TRUE(view.editButton()->isEnabled());
    view.searchField()->setText(QStringLiteral("nichts dergleichen"));
    EXPECT_FALSE(view.editButton()->isEnabled());
    view.searchField()->clear();
    EXPECT_TRUE(view.editButton()->isEnabled());
    EXPECT_EQ(selectedShortcuts(view.list()), std::vector<std::string>{chosen});
    // A reload keeps the selection by the chord's identity.
    engine->reload(OperationSource::settings);
    EXPECT_EQ(selectedShortcuts(view.list()), std::vector<std::string>{chosen});

    // The Edit button opens the editor on the selected row.
    view.editButton()->click();
    ASSERT_NE(view.editor(), nullptr);
    EXPECT_EQ(view.editor()->model().binding().shortcutLabel(), chosen);
}

// The context menu is built from a row id: no id or an id not in the table yields an empty menu,
// otherwise a single edit action.
TEST_F(KeyBindingsTabTest, ContextMenuAndDoubleClickEditTheRowTheyAreOn) {
    auto& view = makeTab();
    BindingList* list = view.list();
    std::unique_ptr<QMenu> none(list->makeContextMenu(std::nullopt));
    EXPECT_TRUE(none->isEmpty());
    std::unique_ptr<QMenu> unknown(list->makeContextMenu("99-99"));
    EXPECT_TRUE(unknown->isEmpty());

    const std::string id = engine->bindings->bindings()[5].id();
    std::unique_ptr<QMenu> menu(list->makeContextMenu(id));
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Bearbeiten \u2026"));
    EXPECT_TRUE(list->selectedItems().isEmpty());  // the menu's row needs no selection
    menu->actions()[0]->trigger();
    ASSERT_NE(view.editor(), nullptr);
    EXPECT_EQ(view.editor()->model().binding().id(), id);
    // The editor pointer becomes null only once deferred deletions run, so posted events are
    // flushed before checking.
    view.editor()->reject();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(view.editor(), nullptr);

    QTreeWidgetItem* item = list->topLevelItem(7);
    const QRect cell = list->visualItemRect(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());  // a double click's first press
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_NE(view.editor(), nullptr);
    EXPECT_EQ(view.editor()->model().binding().id(), engine->bindings->bindings()[7].id());
}

// Clicking the third button writes "profile = custom" into the file and updates the engine's
// config. The log count of 2 is engineWith's reload plus the one the click triggers. The custom
// profile starts empty, so the list and the count both drop to zero.
TEST_F(KeyBindingsTabTest, ChoosingAProfileWritesItAndFollowsTheReload) {
    auto& view = makeTab();
    EXPECT_TRUE(view.profileButton(0)->isChecked());
    EXPECT_EQ(view.profileButton(2)->text(), QStringLiteral("Custom only"));
    EXPECT_EQ(text(view.summaryLabel()), std::string(summary(KeybindingProfileKind::hyprland)));
    view.profileButton(2)->click();
    EXPECT_NE(contents().find("    profile = custom\n"), std::string::npos);
    EXPECT_EQ(engine->config->keybinds.profile, KeybindingProfileKind::custom);
    EXPECT_TRUE(view.profileButton(2)->isChecked());
    EXPECT_EQ(view.list()->topLevelItemCount(), 0);
    EXPECT_EQ(text(view.countLabel()), "0 aktive Kürzel \u00B7 Doppelklick bearbeitet");
    EXPECT_EQ(text(view.summaryLabel()), "Start from an empty table; every binding comes from your config file.");
    EXPECT_EQ(count("Reloading configuration"), 2u);
}

TEST_F(KeyBindingsTabTest, AReloadFromTheFileUpdatesThePickerWithoutWritingBack) {
    auto& view = makeTab();
    const std::string before = contents();
    std::string text = before;
    // 18 is the length of "profile = hyprland".
    text.replace(text.find("profile = hyprland"), 18, "profile = omarchy");
    write(text);
    // Reloading with the configuration-file source makes the picker follow the file, and the file
    // stays byte-for-byte as written.
    engine->reload(OperationSource::configurationFile);
    EXPECT_TRUE(view.profileButton(1)->isChecked());
    EXPECT_EQ(contents(), text);
    EXPECT_EQ(count("Reloading configuration"), 2u);  // the refresh wrote and reloaded nothing
}

// A chord another program holds stays listed, struck through, with the reason in its tool tip,
// and is not counted as active.
TEST_F(KeyBindingsTabTest, AChordHeldElsewhereIsMarkedUnavailable) {
    auto& view = makeTab();
    const std::size_t total = engine->bindings->count();
    const KeyModifiers super = engine->config->input.modKey;
    // Marks SUPER+Q as held by another program; the view updates without a reload, following
    // unavailableChords.set alone.
    engine->unavailableChords.set({{super, *KeyCodeTable::code("Q"), UnavailableChord::Reason::heldByAnotherProgram}});
    QTreeWidgetItem* terminal = nullptr;
    for (int i = 0; i < view.list()->topLevelItemCount(); ++i)
        if (view.list()->topLevelItem(i)->text(0) == QStringLiteral("Alt+Q")) terminal = view.list()->topLevelItem(i);
    ASSERT_NE(terminal, nullptr);
    EXPECT_EQ(terminal->text(1), QStringLiteral("Terminal \u2014 nicht verf\u00FCgbar"));
    EXPECT_TRUE(terminal->font(0).strikeOut());
    EXPECT_EQ(terminal->toolTip(0).toStdString(),
              "Nicht verf\u00FCgbar: ein anderes Programm (etwa der Fenstermanager) belegt dieses K\u00FCrzel.");
    // The held chord drops out of the active count and is reported separately.
    EXPECT_EQ(text(view.countLabel()),
              std::to_string(total - 1) + " aktive Kürzel, 1 nicht verfügbar \u00B7 Doppelklick bearbeitet");
    // Only the held chord's row is struck through.
    for (int i = 0; i < view.list()->topLevelItemCount(); ++i) {
        if (view.list()->topLevelItem(i) != terminal) {
            EXPECT_FALSE(view.list()->topLevelItem(i)->font(0).strikeOut()) << i;
        }
    }

    // Clearing the set restores the plain count.
    engine->unavailableChords.set({});
    EXPECT_EQ(text(view.countLabel()), std::to_string(total) + " aktive Kürzel \u00B7 Doppelklick bearbeitet");
}

}  // namespace
}  // namespace mosaro::testing
