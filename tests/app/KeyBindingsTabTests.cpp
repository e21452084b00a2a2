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

class KeyBindingsTabTest : public KeyViewsFixture {
protected:
    KeyBindingsTab& makeTab(const std::string& extra = {}, const std::string& profile = "hyprland") {
        auto& engine = engineWith(extra, profile);
        tab = new KeyBindingsTab(engine);
        tab->resize(700, 600);
        tab->show();
        return *tab;
    }
    KeyBindingsTab* tab = nullptr;
};

TEST_F(KeyBindingsTabTest, ShowsEveryChordInTableOrderWithItsTexts) {
    auto& view = makeTab("bindd = SUPER SHIFT, M, Mail öffnen, exec, open -a Mail\n");
    const auto& table = engine->bindings->bindings();
    ASSERT_GT(table.size(), 40u);
    EXPECT_EQ(view.list()->topLevelItemCount(), static_cast<int>(table.size()));
    EXPECT_EQ(text(view.countLabel()), std::to_string(table.size()) + " aktive Kürzel \u00B7 Doppelklick bearbeitet");
    EXPECT_EQ(view.list()->headerItem()->text(0), QStringLiteral("Kürzel"));
    EXPECT_EQ(view.list()->headerItem()->text(3), QStringLiteral("Quelle"));
    for (int i = 0; i < view.list()->topLevelItemCount(); ++i)
        EXPECT_EQ(view.list()->topLevelItem(i)->text(0).toStdString(), table[static_cast<std::size_t>(i)].shortcutLabel());

    const auto find = [&](const std::string& shortcut) -> QTreeWidgetItem* {
        for (int i = 0; i < view.list()->topLevelItemCount(); ++i)
            if (view.list()->topLevelItem(i)->text(0).toStdString() == shortcut) return view.list()->topLevelItem(i);
        return nullptr;
    };
    QTreeWidgetItem* mail = find("⌥⇧M");
    ASSERT_NE(mail, nullptr);
    EXPECT_EQ(mail->text(1), QStringLiteral("Mail öffnen"));
    EXPECT_EQ(mail->text(2), QStringLiteral("exec open -a Mail"));
    EXPECT_EQ(mail->text(3), QStringLiteral("eigene"));
    QTreeWidgetItem* terminal = find("⌥Q");
    ASSERT_NE(terminal, nullptr);
    EXPECT_EQ(terminal->text(3), QStringLiteral("Profil"));
    // The pseudo dispatcher's action is dimmed, the others are not.
    QTreeWidgetItem* pseudo = find("⌥P");
    ASSERT_NE(pseudo, nullptr);
    EXPECT_NE(pseudo->foreground(1).color(), view.palette().color(QPalette::WindowText));
    EXPECT_EQ(terminal->foreground(1).style(), Qt::NoBrush);
}

TEST_F(KeyBindingsTabTest, SearchFiltersButTheCountIsTheWholeTable) {
    auto& view = makeTab();
    const std::size_t total = engine->bindings->count();
    view.searchField()->setText(QStringLiteral("movetoworkspace"));  // dispatcher text; the notes say "Move window to …"
    EXPECT_EQ(column(view.list(), 0), // in key-code order
              (std::vector<std::string>{"⌥⇧1", "⌥⇧2", "⌥⇧3", "⌥⇧4", "⌥⇧6", "⌥⇧5", "⌥⇧9", "⌥⇧7", "⌥⇧8", "⌥⇧0"}));
    EXPECT_EQ(text(view.countLabel()), std::to_string(total) + " aktive Kürzel \u00B7 Doppelklick bearbeitet");
    view.searchField()->setText(QStringLiteral("TERMINAL"));
    EXPECT_EQ(column(view.list(), 0), std::vector<std::string>{"⌥Q"});
    view.searchField()->setText(QStringLiteral("nichts dergleichen"));
    EXPECT_EQ(view.list()->topLevelItemCount(), 0);
    view.searchField()->clear();
    EXPECT_EQ(view.list()->topLevelItemCount(), static_cast<int>(total));
}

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

    view.editButton()->click();
    ASSERT_NE(view.editor(), nullptr);
    EXPECT_EQ(view.editor()->model().binding().shortcutLabel(), chosen);
}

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
    text.replace(text.find("profile = hyprland"), 18, "profile = omarchy");
    write(text);
    engine->reload(OperationSource::configurationFile);
    EXPECT_TRUE(view.profileButton(1)->isChecked());
    EXPECT_EQ(contents(), text);
    EXPECT_EQ(count("Reloading configuration"), 2u);  // the refresh wrote and reloaded nothing
}

}  // namespace
}  // namespace mosaro::testing
