// The settings window and its tabs: the window itself, the status rows and the switches
// that do not touch the file, the layout options that follow the configured layout, the
// rows that depend on a switch, the configuration file's buttons and warnings, the list of
// ignored applications, the window rules, and the About page and window.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "app/SettingsFixture.hpp"
#include "app/UpdateController.hpp"
#include "app/settings/AboutTab.hpp"
#include "app/settings/AboutView.hpp"
#include "app/settings/AppearanceSettingsTab.hpp"
#include "app/settings/ApplicationSettingsTab.hpp"
#include "app/settings/BoundControls.hpp"
#include "app/settings/ColorRow.hpp"
#include "app/settings/ConfigTextField.hpp"
#include "app/settings/GeneralSections.hpp"
#include "app/settings/GeneralSettingsTab.hpp"
#include "app/settings/KeyBindingsTab.hpp"
#include "app/settings/LayoutOptionsSection.hpp"
#include "app/windows/AboutWindow.hpp"
#include "core/dispatch/CommandParser.hpp"

namespace mosaro::testing {
namespace {

// Opens a SettingsWindow with SettingsFixture::open over a started engine and checks each tab
// against the engine, the in-memory desktop and the file text. Input comes from clicks, picks and
// engine calls such as setSetting, perform and reload; the test then reads labels, visibility, the
// engine's history and config, and what the desktop recorded. The helpers reach tabs by fixed
// index (0 general, 1 appearance, 3 programs, 4 about), so they rely on the tab order that the
// first test pins down. Where the window rebuilds rows in a posted event, settle() runs before the
// rows are read. IgnoredAppsTest narrows the fixture to the ignored-applications section, and the
// AboutTest cases build their widgets without a fixture.
class SettingsTabsTest : public SettingsFixture {
protected:
    // dynamic_cast yields null rather than a bad pointer if the tab at this index has another
    // type; the first test checks all five casts.
    app::GeneralSettingsTab* general() const { return dynamic_cast<app::GeneralSettingsTab*>(window->tabs()->widget(0)); }
    app::AppearanceSettingsTab* appearance() const { return dynamic_cast<app::AppearanceSettingsTab*>(window->tabs()->widget(1)); }
    app::ApplicationSettingsTab* programs() const { return dynamic_cast<app::ApplicationSettingsTab*>(window->tabs()->widget(3)); }
    // Reads the status back through the in-memory desktop's LoginItemService side, so a test sees
    // what the switch registered there.
    platform::LoginItemStatus loginStatus() { return static_cast<platform::LoginItemService&>(desktop).status(); }
    // Shown within the window (the window itself need not be on screen).
    bool shown(const QWidget* w) const { return !w->isHidden() && w->isVisibleTo(window.get()); }
    std::string line(std::string_view key) const {
        const std::string all = text();
        const auto at = all.find(std::string("    ") + std::string(key) + " ");
        if (at == std::string::npos) return "<none>";
        // With no newline after the match, find gives npos, and substr then takes the rest of the
        // text.
        return all.substr(at, all.find('\n', at) - at);
    }
};

// The order of these labels is what the index-based helpers above depend on.
TEST_F(SettingsTabsTest, TheWindowHasItsTitleTabsAndMinimumAndOpensOnTheFirstTab) {
    open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Mosaro — Einstellungen"));
    EXPECT_EQ(window->objectName(), QStringLiteral("mosaro.settings"));
    // The window may be larger than its minimum but never smaller, as the two checks below
    // require.
    EXPECT_EQ(window->minimumSize(), QSize(640, 520));
    EXPECT_GE(window->width(), 640);
    EXPECT_GE(window->height(), 520);
    QStringList labels;
    for (int i = 0; i < window->tabs()->count(); ++i) {
        labels << window->tabs()->tabText(i);
        // Every tab must carry an icon, not only a label.
        EXPECT_FALSE(window->tabs()->tabIcon(i).isNull()) << i;
    }
    EXPECT_EQ(labels, (QStringList{"Allgemein", "Darstellung", "Tastenkürzel", "Programme", "Über"}));
    EXPECT_EQ(window->tabs()->currentIndex(), 0);
    EXPECT_NE(general(), nullptr);
    EXPECT_NE(appearance(), nullptr);
    EXPECT_NE(dynamic_cast<app::KeyBindingsTab*>(window->tabs()->widget(2)), nullptr);
    EXPECT_NE(programs(), nullptr);
    EXPECT_NE(dynamic_cast<app::AboutTab*>(window->tabs()->widget(4)), nullptr);
}

TEST_F(SettingsTabsTest, TheStatusSectionFollowsTheEngine) {
    open();
    auto* status = general()->statusSection();
    EXPECT_EQ(status->activeWorkspace()->text(), QStringLiteral("1"));
    EXPECT_EQ(status->managedWindows()->text(), QStringLiteral("0"));

    // No command yet: no row; after the first, its text.
    EXPECT_TRUE(status->lastCommandRow()->isHidden());
    // The status section is read right after perform, with no settle. The shown command is the
    // parsed name and argument joined by one space.
    engine->perform(*CommandParser::parse("workspace", "3"), OperationSource::keyboard);
    EXPECT_FALSE(status->lastCommandRow()->isHidden());
    EXPECT_EQ(status->lastCommand()->text(), QStringLiteral("workspace 3"));
}

TEST_F(SettingsTabsTest, TheTilingSwitchCallsTheEngineOnlyForARealChangeAndWritesNothing) {
    open();
    const std::string before = text();
    auto* tiling = general()->statusSection()->tiling();
    EXPECT_TRUE(tiling->isChecked());
    // Counting records before the click lets the test tell one engine call from two.
    const auto records = engine->history->records().size();
    tiling->click();
    EXPECT_FALSE(*engine->isEnabled);
    // The click adds exactly one record, from the settings source, which turns tiling off.
    ASSERT_EQ(engine->history->records().size(), records + 1);
    EXPECT_EQ(engine->history->records().back().source, OperationSource::settings);
    EXPECT_EQ(engine->history->records().back().operation, WindowOperation::tilingEnabled(false));
    // The engine switched back by another way: the switch follows without calling again.
    engine->applyEnabled(true);
    EXPECT_TRUE(tiling->isChecked());
    // Two records means the engine's own applyEnabled added one, and the switch, now checked
    // again, added none.
    EXPECT_EQ(engine->history->records().size(), records + 2);
    // Neither the click nor the engine call touched the file.
    EXPECT_EQ(text(), before);
}

// What lets Mosaro move windows is the desktop's window manager, and what thumbnails can show
// depends on a compositor: the rows say which runs, and are read again when shown.
TEST_F(SettingsTabsTest, TheDesktopRowsSayWhetherAWindowManagerAndACompositorRun) {
    // Both are set before open, so both rows start as not running. The window manager's row gets a
    // warning symbol and the compositor's row only an info symbol.
    desktop.setWindowManager(std::nullopt);
    desktop.setCapturesOnlyVisibleParts(true);
    open();
    auto* status = general()->statusSection();
    EXPECT_EQ(status->windowManager()->text(), QStringLiteral("läuft nicht"));
    EXPECT_EQ(status->windowManager()->symbol(), "exclamationmark.triangle");
    EXPECT_EQ(status->compositor()->text(), QStringLiteral("läuft nicht"));
    EXPECT_EQ(status->compositor()->symbol(), "info.circle");

    // The window manager starts again: the next change of the engine's state shows it.
    desktop.setWindowManager(3);
    desktop.setWindowManagerName("Openbox");
    // A workspace switch serves only as some change of engine state, and that change is enough for
    // the row to be read again.
    engine->perform(*CommandParser::parse("workspace", "2"), OperationSource::keyboard);
    EXPECT_EQ(status->windowManager()->text(), QStringLiteral("läuft: Openbox"));
    EXPECT_EQ(status->windowManager()->symbol(), "checkmark.seal");

    // A compositor that starts is seen when the window is shown again.
    desktop.setCapturesOnlyVisibleParts(false);
    // With no name available, the running row falls back to the bare text.
    desktop.setWindowManagerName(std::nullopt);
    // Hiding and then showing the window makes it read both rows again.
    window->hide();
    window->show();
    EXPECT_EQ(status->compositor()->text(), QStringLiteral("läuft"));
    EXPECT_EQ(status->windowManager()->text(), QStringLiteral("läuft"));
}

TEST_F(SettingsTabsTest, TheLoginSwitchUsesTheLoginItemAndShowsTheApprovalHint) {
    // Set before open, because the switch is read only when the window's content is built.
    desktop.setLoginItemStatus(platform::LoginItemStatus::requiresApproval);
    open();
    const std::string before = text();
    EXPECT_FALSE(general()->launchAtLogin()->isChecked());
    // The requiresApproval status shows the hint even though the switch is off.
    EXPECT_FALSE(general()->approvalHint()->isHidden());
    EXPECT_EQ(general()->approvalHint()->text(),
              QStringLiteral("In der Sitzungsverwaltung der Arbeitsumgebung unter „Autostart“ freigeben."));
    // The first click registers the item and hides the hint; the second unregisters it.
    general()->launchAtLogin()->click();
    EXPECT_EQ(loginStatus(), platform::LoginItemStatus::enabled);
    EXPECT_TRUE(general()->approvalHint()->isHidden());
    general()->launchAtLogin()->click();
    EXPECT_EQ(loginStatus(), platform::LoginItemStatus::notRegistered);
    // The login item lives on the desktop, and the configuration file stays as it was.
    EXPECT_EQ(text(), before);

    // Read when the window's content is made.
    window.reset();
    // After the second click the desktop says notRegistered, so a freshly built window shows the
    // switch off.
    window = std::make_unique<app::SettingsWindow>(*engine);
    EXPECT_FALSE(general()->launchAtLogin()->isChecked());
    desktop.setLoginItemStatus(platform::LoginItemStatus::enabled);
    // Only the desktop changed, and a new window built afterwards now shows the switch on.
    window = std::make_unique<app::SettingsWindow>(*engine);
    EXPECT_TRUE(general()->launchAtLogin()->isChecked());
}

TEST_F(SettingsTabsTest, TheLayoutTextsAndOptionsFollowTheConfiguredLayout) {
    open();
    auto* options = window->findChild<app::LayoutOptionsSection*>();
    ASSERT_NE(options, nullptr);
    // Each case gives the layout's header (as shown in the picker, the options section and the
    // tray label), its signature option, and the object names of its section's controls in the
    // order findChildren returns them.
    struct Case {
        LayoutKind kind;
        const char* header;
        const char* signature;
        std::vector<const char*> controls;
    };
    const std::vector<Case> cases{
        {LayoutKind::grid, "Grid", "—", {}},
        {LayoutKind::dwindle, "Dwindle", "preserve_split", {"dwindle:preserve_split", "dwindle:split_bias"}},
        {LayoutKind::master, "Master", "new_status", {"master:new_status", "master:mfact", "master:orientation", "master:pinned"}},
        {LayoutKind::masterLeft, "Master Links", "mfact", {"master-left:mfact", "master-left:new_status", "master-left:pinned"}},
        {LayoutKind::centered, "Centered Master", "always_center_master",
         {"centered:mfact", "centered:always_center_master", "centered:new_status"}},
        {LayoutKind::scrolling, "Scrolling", "fullscreen_on_one_column",
         {"scrolling:column_width", "scrolling:fullscreen_on_one_column"}},
    };
    // Each pass changes the layout through the engine only, and every widget below must follow
    // without being touched.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        engine->setSetting(std::string(configToken(c.kind)), "layout", "general");  // chosen elsewhere
        EXPECT_EQ(general()->signatureOption()->text(), QString::fromUtf8(c.signature));
        EXPECT_EQ(general()->layoutSummary()->text(), app::qs(summary(c.kind)));
        EXPECT_EQ(window->findChild<QComboBox*>("general.layout")->currentText(), QString::fromUtf8(c.header));
        EXPECT_EQ(options->shownSection()->header(), QString::fromUtf8(c.header));
        // The map lists each LayoutKind once and its ints are not used. Exactly the section of the
        // current kind must be shown, so masterRight, which has no case, stays hidden throughout.
        for (const auto& [kind, unused] : std::map<LayoutKind, int>{{LayoutKind::dwindle, 0}, {LayoutKind::master, 0}, {LayoutKind::masterLeft, 0},
                                                                   {LayoutKind::masterRight, 0}, {LayoutKind::centered, 0},
                                                                   {LayoutKind::scrolling, 0}, {LayoutKind::grid, 0}})
            EXPECT_EQ(shown(options->section(kind)), kind == c.kind) << configToken(kind);
        // Only names with a colon count, and "row:" containers are left out, so the list holds
        // just the section's bound controls. Grid's section has none.
        QStringList names;
        for (QWidget* control : options->shownSection()->findChildren<QWidget*>())
            if (control->objectName().contains(QLatin1Char(':')) && !control->objectName().startsWith(QLatin1String("row:")))
                names << control->objectName();
        QStringList expected;
        for (const char* name : c.controls) expected << QString::fromUtf8(name);
        EXPECT_EQ(names, expected);
        // The tray icon label on the appearance tab follows the same layout.
        EXPECT_EQ(appearance()->trayIconLayout()->text(), QString::fromUtf8(c.header));
    }
}

TEST_F(SettingsTabsTest, MasterSectionsShareTheRatioAndAnOrientationOfTheFileChoosesTheLayout) {
    open();
    engine->setSetting("master", "layout", "general");
    auto* share = window->findChild<app::BoundSlider*>("master:mfact");
    // The default share of 0.55 shows as 55 %.
    EXPECT_EQ(share->labelText(), QStringLiteral("Master-Anteil: 55 %"));
    // One single step raises the shared value to 0.60. The master-left and centered sections then
    // both show 60 %, so the three sections read one ratio.
    share->slider()->triggerAction(QSlider::SliderSingleStepAdd);
    engine->setSetting("master-left", "layout", "general");
    EXPECT_EQ(window->findChild<app::BoundSlider*>("master-left:mfact")->labelText(), QStringLiteral("Master-Anteil: 60 %"));
    EXPECT_EQ(window->findChild<app::BoundSlider*>("centered:mfact")->labelText(),
              QStringLiteral("Breite des mittleren Fensters: 60 %"));

    engine->setSetting("master", "layout", "general");
    // Index 1 writes top and turns the engine's onLeft off; index 0 writes left again.
    window->findChild<QComboBox*>("master:orientation")->setCurrentIndex(1);
    EXPECT_EQ(line("orientation"), "    orientation = top");
    EXPECT_FALSE(engine->config->master.onLeft);
    window->findChild<QComboBox*>("master:orientation")->setCurrentIndex(0);
    EXPECT_EQ(line("orientation"), "    orientation = left");
    EXPECT_EQ(count("settings: master.orientation = left"), 0u);  // this path logs no settings line

    // Master with an orientation of right, read from the file on reload, makes the options show
    // the Master Rechts section.
    engine->rewriteSetting("right", "orientation", "master");
    engine->reload(OperationSource::configurationFile);
    EXPECT_EQ(window->findChild<app::LayoutOptionsSection*>()->shownSection()->header(), QStringLiteral("Master Rechts"));
}

TEST_F(SettingsTabsTest, OnlyTheMouseModifierLeavesASettingsLogLine) {
    open();
    // Index 1 of the main picker writes ctrl, and index 2 of the mouse picker writes logo.
    window->findChild<QComboBox*>("input.mod_key")->setCurrentIndex(1);
    window->findChild<QComboBox*>("input.mouse_mod_key")->setCurrentIndex(2);
    EXPECT_EQ(line("mod_key"), "    mod_key = ctrl");
    EXPECT_EQ(line("mouse_mod_key"), "    mouse_mod_key = logo");
    EXPECT_EQ(engine->config->input.modKey, KeyModifiers::control);
    // Both values reach the file and the engine, but only the mouse modifier leaves a settings log
    // line.
    EXPECT_EQ(count("settings: input.mod_key = ctrl"), 0u);
    EXPECT_EQ(count("settings: input.mouse_mod_key = logo"), 1u);
}

TEST_F(SettingsTabsTest, TheStepperStopsAtTheEndsOfItsRange) {
    open();
    auto* stepper = window->findChild<app::BoundStepper*>("general.workspace_count");
    // The default template holds 10 workspaces.
    EXPECT_EQ(stepper->labelText(), QStringLiteral("Anzahl Arbeitsflächen: 10"));
    // At 20, the top of the stepper's range, plus is disabled.
    engine->setSetting("20", "workspace_count", "general");
    EXPECT_FALSE(stepper->plus()->isEnabled());
    // Minus writes 19, and the engine's workspace count follows at once.
    stepper->minus()->click();
    EXPECT_EQ(line("workspace_count"), "    workspace_count = 19");
    EXPECT_EQ(engine->state->workspaceCount(), 19);
    // At 1 the stepper stops from below: minus is disabled and plus is enabled again.
    engine->setSetting("1", "workspace_count", "general");
    EXPECT_FALSE(stepper->minus()->isEnabled());
    EXPECT_TRUE(stepper->plus()->isEnabled());
}

TEST_F(SettingsTabsTest, TheConfigurationFileSectionRevealsReloadsAndListsTheWarnings) {
    // A file with one valid key gives no warnings at first.
    open("general {\n    gaps_in = 6\n}\n");
    auto* section = window->findChild<app::ConfigFileSection*>();
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->pathLabel()->text(), app::qs(file().string()));
    EXPECT_TRUE(section->warningTexts().empty());
    // Both buttons hand their paths to the desktop in click order. The status file lies beside the
    // configuration, and its button is labelled with the bare file name.
    section->revealButton()->click();
    window->findChild<app::RemoteControlSection*>()->statusFileButton()->click();
    EXPECT_EQ(desktop.revealedPaths(), (std::vector<std::string>{file().string(), (configDirectory / "status.json").string()}));
    EXPECT_EQ(window->findChild<app::RemoteControlSection*>()->statusFileButton()->text(), QStringLiteral("status.json"));

    // The text holds an unknown key, a value no layout has, and a stray line outside any section;
    // the engine reports three warnings for it.
    writeText("general {\n    gaps_in = 6\n    bogus = 1\n    layout = nope\n}\nwhat\n");
    const std::size_t before = reloads();
    section->reloadButton()->click();
    EXPECT_EQ(reloads(), before + 1);
    // A reload started from the button plays the desktop sound.
    EXPECT_EQ(desktop.soundsPlayed().back(), "Tink");
    // The warning list is rebuilt in a posted event, so it is read only after settle.
    settle();
    std::vector<QString> expected;
    // The expected texts come from the engine's own warnings, in their order.
    for (const ConfigWarning& w : *engine->configWarnings) expected.push_back(app::qs(w.description()));
    ASSERT_EQ(expected.size(), 3u);
    EXPECT_EQ(section->warningTexts(), expected);

    // An empty general section reloads without warnings, and the list empties.
    writeText("general {\n}\n");
    section->reloadButton()->click();
    settle();
    EXPECT_TRUE(section->warningTexts().empty());
}

TEST_F(SettingsTabsTest, RowsThatDependOnASwitchComeAndGoWithIt) {
    open();
    auto* tab = appearance();
    EXPECT_FALSE(tab->badgeTextRow()->isHidden());
    EXPECT_FALSE(tab->badgeClicks()->isHidden());
    // Turning the badge off hides both the text row and the clicks option.
    window->findChild<QAbstractButton*>("decoration.master_badge")->click();
    EXPECT_TRUE(tab->badgeTextRow()->isHidden());
    EXPECT_TRUE(tab->badgeClicks()->isHidden());
    EXPECT_EQ(line("master_badge_text"), "    master_badge_text     = ★ Master");  // kept
    window->findChild<QAbstractButton*>("decoration.master_badge")->click();
    EXPECT_FALSE(tab->badgeTextRow()->isHidden());
    // Turned back on, the field shows the text that stayed in the file.
    EXPECT_EQ(tab->badgeText()->text(), QStringLiteral("★ Master"));

    // Turning animations off hides the duration slider and leaves its line unchanged.
    window->findChild<QAbstractButton*>("animations.enabled")->click();
    EXPECT_TRUE(tab->duration()->isHidden());
    EXPECT_EQ(line("duration"), "    duration = 0.16");
}

// The notes name chords in the desktop's words as they are configured now, and settings that
// change nothing under X11 say so.
TEST_F(SettingsTabsTest, NotesNameTheConfiguredChordsAndWhatChangesNothing) {
    open();
    auto* tab = appearance();
    // This is the shared tail of the note. Only the chord in front of it changes with the
    // configuration.
    const QString newest = QStringLiteral(" schaltet einen Rahmen um das Fenster ein, das zuletzt hinzugekommen ist.");
    // With the default modifier, alt, the chord is spelled in the desktop's words.
    EXPECT_TRUE(tab->newestNote()->text().startsWith(QStringLiteral("Alt+Umschalt+N") + newest)) << tab->newestNote()->text().toStdString();
    EXPECT_TRUE(tab->ringNote()->text().startsWith(QStringLiteral("Der Rahmen erscheint, solange Alt gehalten wird,")));

    // Setting mod_key to logo renames both chords to Super.
    engine->setSetting("logo", "mod_key", "input");
    EXPECT_TRUE(tab->newestNote()->text().startsWith(QStringLiteral("Super+Umschalt+N") + newest));
    EXPECT_TRUE(tab->ringNote()->text().startsWith(QStringLiteral("Der Rahmen erscheint, solange Super gehalten wird,")));
    engine->setSetting("custom", "profile", "keybinds");  // no chord for the command
    // With no chord for the command, the note names the command instead.
    EXPECT_TRUE(tab->newestNote()->text().startsWith(QStringLiteral("Der Befehl „marknewest“") + newest));

    EXPECT_TRUE(general()->focusNote()->text().startsWith(QStringLiteral("Ändert unter X11 nichts:")));
    EXPECT_TRUE(tab->inactiveNote()->text().startsWith(QStringLiteral("„Inaktiv“ ändert unter X11 nichts:")));
    EXPECT_TRUE(tab->animationsNote()->text().startsWith(QStringLiteral("Ändert unter X11 nichts:")));
    // The no-effect note for moving windows by mouse must be among the general tab's labels, and
    // the other text must not.
    QStringList notes;
    for (QLabel* label : general()->findChildren<QLabel*>()) notes << label->text();
    EXPECT_TRUE(notes.join(QLatin1Char('\n')).contains(QStringLiteral("Ändert unter X11 nichts: Fenster mit der Maus zu verschieben")));
    EXPECT_FALSE(notes.join(QLatin1Char('\n')).contains(QStringLiteral("Gehalten beim Ziehen")));
}

TEST_F(SettingsTabsTest, TheColourWellShowsTheStoredColourOrTheAccentColour) {
    open();
    auto* row = appearance()->colorRow("Aktiv");
    // The default template's active colour is #8AADF4, and the field shows it in upper case.
    EXPECT_EQ(row->wellColour(), QColor(0x8a, 0xad, 0xf4));
    EXPECT_EQ(row->field()->text(), QStringLiteral("#8AADF4"));
    // A short form, a plus sign, five digits and a trailing non-hex character are none of them
    // read as colours. For each, the well falls back to the palette's highlight, and the field
    // shows the stored text unchanged.
    for (const char* stored : {"#FFF", "#FFFF", "+8AADF4", "8AADF", "8AADF4Z"}) {
        engine->setSetting(stored, "active_border_color", "decoration");
        EXPECT_EQ(row->wellColour(), row->palette().color(QPalette::Highlight)) << stored;
        EXPECT_EQ(row->field()->text(), QString::fromUtf8(stored));
    }
    // Eight digits are read alpha first: 80 is the alpha and 8AADF4 the colour.
    engine->setSetting("#808AADF4", "active_border_color", "decoration");
    EXPECT_EQ(row->wellColour(), QColor(0x8a, 0xad, 0xf4, 0x80));
    // Picking that colour writes six digits and leaves the alpha out.
    row->pick(row->wellColour());
    EXPECT_EQ(line("active_border_color"), "    active_border_color = #8AADF4");
}

// ------------------------------------------------------------------ the programs tab

class IgnoredAppsTest : public SettingsTabsTest {
protected:
    // The ignored-applications section of the programs tab.
    app::IgnoredAppsSection* section() const { return programs()->ignoredApps(); }
    // Settles first, because the rows follow the reloaded list in a posted event. Within these
    // tests it hides the base's shown(widget).
    std::vector<std::string> shown() const {
        settle();
        return section()->shownNames();
    }
};

TEST_F(IgnoredAppsTest, AddingAppendsToTheListAsTheConfigurationHoldsIt) {
    open("general {\n    layout = dwindle\n    ignore_apps = Xephyr\n}\n");
    EXPECT_EQ(shown(), (std::vector<std::string>{"Xephyr"}));
    // The leading spaces and the trailing tab are trimmed, and the button is enabled for the rest.
    section()->newEntry()->setText(QStringLiteral("  Safari\t"));
    EXPECT_TRUE(section()->addButton()->isEnabled());
    QTest::keyClick(section()->newEntry(), Qt::Key_Return);
    // The name is appended after a comma and a space, and every other byte stays.
    EXPECT_EQ(text(), "general {\n    layout = dwindle\n    ignore_apps = Xephyr, Safari\n}\n");
    EXPECT_EQ(count("settings: general.ignore_apps = Xephyr, Safari"), 1u);
    // A successful add clears the field.
    EXPECT_TRUE(section()->newEntry()->text().isEmpty());
    EXPECT_EQ(shown(), (std::vector<std::string>{"Xephyr", "Safari"}));

    // No duplicate check, no change of case; a comma makes two entries.
    section()->newEntry()->setText(QStringLiteral("Safari"));
    section()->addButton()->click();
    section()->newEntry()->setText(QStringLiteral("safari"));
    section()->add();
    section()->newEntry()->setText(QStringLiteral("Foo,Bar"));
    section()->add();
    EXPECT_EQ(shown(), (std::vector<std::string>{"Xephyr", "Safari", "Safari", "safari", "Foo", "Bar"}));
    // The registry counts the exact lower-case name once, even with "Safari" also in the list.
    EXPECT_EQ(engine->registry().ignoredApplications().count("safari"), 1u);
}

TEST_F(IgnoredAppsTest, RemovingDropsEveryExactlyEqualEntry) {
    open("general {\n    ignore_apps = Safari, safari, Mail, Safari\n}\n");
    section()->removeButton("Safari")->click();  // the button's row goes after its handler
    // Both "Safari" entries go, and the remaining ones keep their order.
    EXPECT_EQ(line("ignore_apps"), "    ignore_apps = safari, Mail");
    EXPECT_EQ(shown(), (std::vector<std::string>{"safari", "Mail"}));
    // The empty-list text stays hidden while any entry remains.
    EXPECT_TRUE(section()->emptyText()->isHidden());
    section()->removeButton("safari")->click();
    // The rows are rebuilt after the handler, so settle runs before the next removeButton lookup.
    settle();
    section()->removeButton("Mail")->click();
    // The last removal keeps the key with nothing after the equals sign.
    EXPECT_EQ(text(), "general {\n    ignore_apps = \n}\n");
    EXPECT_TRUE(shown().empty());
    EXPECT_FALSE(section()->emptyText()->isHidden());
    EXPECT_EQ(section()->emptyText()->text(), QStringLiteral("Keine — Mosaro fasst jedes Fenster an."));
    EXPECT_TRUE(engine->config->general.ignoredApps.empty());  // the built-in list does not come back
}

TEST_F(IgnoredAppsTest, BlankInputWritesNothingAndDisablesTheButton) {
    open();
    const std::string before = text();
    const std::size_t reloadsBefore = reloads();
    // Two inputs are tried: empty, and whitespace only.
    for (const QString& input : {QString(), QStringLiteral("  \t ")}) {
        section()->newEntry()->setText(input);
        EXPECT_FALSE(section()->addButton()->isEnabled());
        // Neither Return nor a direct add() call writes anything, and the field keeps its text.
        QTest::keyClick(section()->newEntry(), Qt::Key_Return);
        section()->add();
        EXPECT_EQ(section()->newEntry()->text(), input);
    }
    EXPECT_EQ(text(), before);
    // Nothing was written, so no reload happened either.
    EXPECT_EQ(reloads(), reloadsBefore);
}

TEST_F(IgnoredAppsTest, TheFootnoteStatesTheExactNameRule) {
    open();
    QStringList footnotes;
    // The footnote must state the exact, case-sensitive rule and not the substring rule.
    for (QLabel* label : section()->findChildren<QLabel*>()) footnotes << label->text();
    EXPECT_TRUE(footnotes.contains(QStringLiteral("Genauer Programmname, Groß- und Kleinschreibung beachten.")));
    EXPECT_FALSE(footnotes.contains(QStringLiteral("Teilstring des Programmnamens, Groß- und Kleinschreibung egal.")));
}

TEST_F(SettingsTabsTest, TheWindowRulesAreListedInFileOrder) {
    // Top-level windowrule lines, each shown as "class: action" with an arrow before any argument.
    open("windowrule = workspace, Mail, 3\nwindowrule = float, Rechner\n");
    EXPECT_EQ(programs()->windowRules()->shownRules(), (std::vector<QString>{"Mail: workspace → 3", "Rechner: float"}));
    writeText("general {\n}\n");
    engine->reload(OperationSource::configurationFile);
    settle();
    // After a reload from a file without rules, the list shows a single placeholder row.
    EXPECT_EQ(programs()->windowRules()->shownRules(), (std::vector<QString>{"Keine"}));
    EXPECT_EQ(programs()->windowRules()->editButton()->text(), QStringLiteral("In der Datei bearbeiten"));
}

TEST_F(SettingsTabsTest, ClearingTheEditorCommandWritesAnEmptyValue) {
    open("general {\n    config_editor = code -w\n}\n");
    // The field is found by its row label.
    auto* field = programs()->field(QStringLiteral("Befehl"))->field();
    EXPECT_EQ(field->text(), QStringLiteral("code -w"));
    EXPECT_EQ(field->placeholderText(), QStringLiteral("leer = Standard-Texteditor"));
    // The command field has a fixed width of 260.
    EXPECT_EQ(field->width(), 260);
    field->clear();
    // Return on the cleared field commits an empty value.
    Q_EMIT field->returnPressed();
    EXPECT_EQ(text(), "general {\n    config_editor = \n}\n");
    // The engine then reports an empty editor command, which the placeholder describes as the
    // default text editor.
    EXPECT_EQ(engine->configEditorCommand(), "");
}

// ------------------------------------------------------------------ About

TEST_F(SettingsTabsTest, TheAboutTabsLinksGoToTheDesktopsHandler) {
    open();
    // Sets the presenter's manager before the clicks; the fixture's destructor resets the
    // presenter.
    app::WindowPresenter::manager = engine.get();
    auto* about = dynamic_cast<app::AboutTab*>(window->tabs()->widget(4));
    ASSERT_NE(about, nullptr);
    // Link buttons are named "link:" plus their label. Each click opens one address on the
    // desktop, in click order.
    about->view()->findChild<QPushButton*>("link:Webseite")->click();
    about->view()->findChild<QPushButton*>("link:autor.example")->click();
    EXPECT_EQ(desktop.openedURLs(), (std::vector<std::string>{"https://mosaro.example/", "https://autor.example/"}));
}

TEST(AboutTest, ThePageShowsTheBuildTheSystemAndNoUpdateFeed) {
    // Built without the fixture: the page needs no engine.
    app::AboutView view;
    // The version comes from the compile-time MOSARO_VERSION and the build from AppInfo::build(),
    // which must not be empty.
    EXPECT_EQ(view.versionLabel()->text(), QStringLiteral("Version " MOSARO_VERSION " (Build ") + QString::fromStdString(app::AppInfo::build()) + QStringLiteral(")"));
    EXPECT_FALSE(app::AppInfo::build().empty());
    EXPECT_EQ(view.detail(QStringLiteral("Webseite")), QStringLiteral("mosaro.example"));
    EXPECT_FALSE(view.detail(QStringLiteral("System")).isEmpty());
    // The system detail holds the operating system's product name as Qt reports it.
    EXPECT_TRUE(view.detail(QStringLiteral("System")).contains(QSysInfo::prettyProductName()));
    // In a development build updates are inactive, and the view makes no update button at all.
    EXPECT_EQ(view.detail(QStringLiteral("Updates")), QStringLiteral("nicht aktiv (Entwicklungsbau)"));
    EXPECT_EQ(view.updateButton(), nullptr);
    EXPECT_EQ(view.guideButton()->text(), QStringLiteral("Anleitung"));
    EXPECT_EQ(view.cheatSheetButton()->text(), QStringLiteral("Keybindings"));
    EXPECT_EQ(app::AppInfo::versionLine("1.2.3", "45"), QStringLiteral("Version 1.2.3 (Build 45)"));
    // An https feed shows as its host, while a file URL counts as a development build.
    EXPECT_EQ(app::AppInfo::updatesText(QStringLiteral("https://updates.example/feed.xml")), QStringLiteral("updates.example"));
    EXPECT_EQ(app::AppInfo::updatesText(QStringLiteral("file:///feed.xml")), QStringLiteral("nicht aktiv (Entwicklungsbau)"));
}

TEST(AboutTest, TheAboutWindowIsFixedAtItsWidthAndTheTabScrolls) {
    app::AboutWindow about;
    EXPECT_EQ(about.windowTitle(), QStringLiteral("Über Mosaro"));
    EXPECT_EQ(about.objectName(), QStringLiteral("mosaro.about"));
    // Equal minimum and maximum fix the width at 440, and the height fits the view's size hint.
    EXPECT_EQ(about.width(), 440);
    EXPECT_EQ(about.minimumWidth(), 440);
    EXPECT_EQ(about.maximumWidth(), 440);
    EXPECT_GE(about.height(), about.view()->minimumSizeHint().height());
    app::AboutTab tab;
    // The tab is a scroll area that resizes its view.
    EXPECT_TRUE(tab.widgetResizable());
    EXPECT_NE(tab.view(), nullptr);
}

}  // namespace
}  // namespace mosaro::testing
