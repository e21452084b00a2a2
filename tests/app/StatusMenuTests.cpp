// The tray menu built as a QMenu over an engine on the in-memory desktop: its rows, check
// marks, icons and enabled states, and what choosing a row does to the engine and to
// mosaro.conf.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QTest>

#include "KeyViewsFixture.hpp"
#include "app/DisplaysMenu.hpp"
#include "app/StatusMenu.hpp"
#include "app/SymbolIcon.hpp"
#include "app/WindowPresenter.hpp"
#include "app/windows/OnboardingWindow.hpp"
#include "core/config/ConfigWarning.hpp"

namespace mosaro::testing {
namespace {

using app::DisplayLayoutMenu;
using app::StatusMenu;
using platform::sim::SimDesktop;

// One row as a test reads it: "—" for a separator, the text with "[x]" or "[ ]" in front
// for a toggle, "(off)" behind an inactive row.
std::string rowOf(const QAction* action) {
    // Separators are checked first because they carry no text. A checked toggle such as the tiling
    // switch reads "[x] Tiling aktiv", and the disabled summary row gets " (off)" at its end.
    if (action->isSeparator()) return "—";
    std::string row;
    if (action->isCheckable()) row += action->isChecked() ? "[x] " : "[ ] ";
    row += action->text().toStdString();
    if (!action->isEnabled()) row += " (off)";
    return row;
}

// The rows the menu shows (a hidden row is not shown).
std::vector<std::string> rows(const QMenu* menu) {
    // Only visible actions are listed, so rows that are present but hidden, like the debug rows,
    // do not show up in the expected lists.
    std::vector<std::string> out;
    for (const QAction* action : menu->actions())
        if (action->isVisible()) out.push_back(rowOf(action));
    return out;
}

// Reads each row's "symbol" property and skips separators as well as hidden rows, so its indices
// differ from those of rows(). In the main menu, entry 2 is the Layout row and entry 3 is the
// Displays row, because neither the summary nor the tiling switch has a symbol.
std::vector<std::string> symbols(const QMenu* menu) {
    std::vector<std::string> out;
    for (const QAction* action : menu->actions())
        if (!action->isSeparator() && action->isVisible()) out.push_back(action->property("symbol").toString().toStdString());
    return out;
}

// Returns nullptr without failing the test, for checks that a row is absent.
QAction* lookUp(const QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions())
        if (action->text() == text && action->isVisible()) return action;
    return nullptr;
}

// Returns the first visible row with exactly this text. If there is none, it records a non-fatal
// failure that lists the shown rows, and returns nullptr so the test keeps running.
QAction* find(const QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions())
        if (action->text() == text && action->isVisible()) return action;
    ADD_FAILURE() << "no row " << text.toStdString() << " in " << ::testing::PrintToString(rows(menu));
    return nullptr;
}

// Gives each test an engine on the in-memory desktop, a StatusMenu over it, and hooks that record
// opened windows, quits and the modifiers the menu believes are held.
class StatusMenuTest : public KeyViewsFixture {
protected:
    StatusMenuTest() {
        // Window requests are recorded by identifier instead of opening a window, so tests compare
        // the list in `presented`.
        app::WindowPresenter::openWindowAction = [this](const std::string& identifier) { presented.push_back(identifier); };
    }
    // The menu is destroyed before the presenter's static state is reset, because that state was
    // pointed at this fixture's engine and lambda.
    ~StatusMenuTest() override {
        menu.reset();
        app::WindowPresenter::reset();
    }

    // Grants the permission before building the menu, so the default rows have no permission
    // warning. The presenter's manager is set to this engine, quitting only bumps `quits`, and the
    // menu asks `held` for the current modifiers, which lets each test decide what is "held".
    StatusMenu& openMenu(const std::string& extra = {}, const std::string& profile = "hyprland") {
        engineWith(extra, profile);
        engine->accessibilityGranted.set(true);
        app::WindowPresenter::manager = engine.get();
        menu = std::make_unique<StatusMenu>(*engine, [this] { ++quits; });
        menu->currentModifiers = [this] { return held; };
        settle();
        return *menu;
    }
    // What the user sees on opening the menu after the engine's changes: a closed menu is
    // filled as it opens.
    void settle() {
        // Queued updates are delivered first, then aboutToShow fills the menu the way opening it
        // would.
        QCoreApplication::processEvents();
        if (menu) Q_EMIT menu->aboutToShow();
    }
    // If the row is missing, find has already failed the test and nothing is triggered; the menu
    // is settled either way.
    void choose(QMenu* in, const QString& text) {
        if (QAction* action = find(in, text)) action->trigger();
        settle();
    }
    // A configuration reload plays a sound on the simulated desktop, so the count of sounds serves
    // as the count of reloads; choosing "Konfiguration neu laden" below raises it by exactly one.
    std::size_t reloads() const { return desktop.soundsPlayed().size(); }

    // Reset in the destructor before the presenter hooks are cleared.
    std::unique_ptr<StatusMenu> menu;
    // Window identifiers in the order they were requested.
    std::vector<std::string> presented;
    // Starts with nothing held; tests set it before re-emitting aboutToShow.
    KeyModifiers held;
    // Incremented by the quit callback given to the menu.
    int quits = 0;
};

// Checks the full row list, symbols and quit shortcut with the permission given, then the warning
// row that appears without it, and which action each leaf row runs.
TEST_F(StatusMenuTest, RowsInOrderWithAndWithoutThePermission) {
    auto& m = openMenu();
    // The summary row is disabled, so rowOf appends " (off)".
    const std::string summary = "Mosaro \u2014 " + engine->statusSummary() + " (off)";
    EXPECT_EQ(rows(&m), (std::vector<std::string>{summary, "—", "[x] Tiling aktiv", "Layout", "Displays", "Tastenkürzel-Profil",
                                                  "Arbeitsflächen", "—", "Konfiguration", "Anleitung", "Keybindings", "—",
                                                  "Über Mosaro \u2026", "—", "Mosaro beenden"}));
    // Eleven entries for the eleven non-separator rows of the fifteen shown; the Layout row's
    // symbol is the current layout's glyph.
    EXPECT_EQ(symbols(&m), (std::vector<std::string>{"", "", "glyph:dwindle", "display", "keyboard", "square.grid.2x2",
                                                     "slider.horizontal.3", "book", "keyboard", "info.circle", "power"}));
    EXPECT_EQ(find(&m, QStringLiteral("Mosaro beenden"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));

    // Losing the permission inserts the warning row and a separator after the summary's separator,
    // which pushes the tiling switch from index 2 to index 4.
    engine->accessibilityGranted.set(false);
    settle();
    const auto withoutPermission = rows(&m);
    ASSERT_GE(withoutPermission.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(withoutPermission.begin(), withoutPermission.begin() + 5),
              (std::vector<std::string>{summary, "—", "⚠︎ Bedienungshilfen freigeben \u2026", "—", "[x] Tiling aktiv"}));
    choose(&m, QStringLiteral("⚠︎ Bedienungshilfen freigeben \u2026"));
    // The warning row opens the onboarding window's settings address through the desktop, not
    // through the window presenter.
    EXPECT_EQ(desktop.openedURLs(), std::vector<std::string>{app::OnboardingWindow::settingsAddress});

    choose(&m, QStringLiteral("Anleitung"));
    choose(&m, QStringLiteral("Keybindings"));
    choose(&m, QStringLiteral("Über Mosaro \u2026"));
    // Recorded in the order the rows were chosen.
    EXPECT_EQ(presented, (std::vector<std::string>{"mosaro.userguide", "mosaro.cheatsheet", "mosaro.about"}));
    choose(&m, QStringLiteral("Mosaro beenden"));
    EXPECT_EQ(quits, 1);
}

// Warnings and a held Option are set before rebuild() so that the warnings submenu and the debug
// rows exist and have their icons checked as well.
TEST_F(StatusMenuTest, EveryRowWithASymbolHasAnIcon) {
    auto& m = openMenu();
    engine->configWarnings.set({ConfigWarning{3, "foo = 1", "Unknown key 'foo'."}});
    held = KeyModifiers::option;
    m.rebuild();
    std::vector<const QMenu*> menus{&m, m.layoutMenu(), m.displaysMenu(), m.profileMenu(), m.workspaceMenu(),
                                    m.configurationMenu(), m.warningsMenu()};
    // Each display's own submenu is added to the list, so its rows are covered too.
    for (const auto* display : m.displaysMenu()->menus()) menus.push_back(display);
    for (const QMenu* each : menus) {
        for (const QAction* action : each->actions()) {
            const QString symbol = action->property("symbol").toString();
            if (symbol.isEmpty()) continue;
            EXPECT_FALSE(action->icon().isNull()) << action->text().toStdString();
            // "glyph:" symbols come from the layout glyphs; every other symbol must have a drawing
            // in SymbolIcon.
            if (!symbol.startsWith(QLatin1String("glyph:"))) {
                EXPECT_FALSE(app::SymbolIcon::drawn(symbol.toStdString(), Qt::black).isNull()) << "no drawing for " << symbol.toStdString();
            }
        }
    }
}

// The switch runs as a status-menu operation unless an operation of another source is already
// running.
TEST_F(StatusMenuTest, TheTilingSwitchRunsUnderTheMenusSource) {
    auto& m = openMenu();
    std::vector<std::optional<OperationSource>> sources;
    // The observer is kept in a local so it stays registered for the whole test. At each change it
    // records which source was active.
    const auto observer = engine->isEnabled.observe([&](const bool&) { sources.push_back(engine->activeSource()); });
    choose(&m, QStringLiteral("Tiling aktiv"));
    EXPECT_FALSE(*engine->isEnabled);
    EXPECT_EQ(rows(&m)[2], "[ ] Tiling aktiv");
    // Once the toggle finishes, no source is active any more.
    EXPECT_EQ(engine->activeSource(), std::nullopt);
    // Inside an operation of another source, that source stays.
    engine->runUnder(OperationSource::mcp, [&] { find(&m, QStringLiteral("Tiling aktiv"))->trigger(); });
    settle();
    EXPECT_TRUE(*engine->isEnabled);
    // The first toggle ran as the menu's own source and the nested one kept mcp, so the list has
    // exactly two entries.
    EXPECT_EQ(sources, (std::vector<std::optional<OperationSource>>{OperationSource::statusMenu, OperationSource::mcp}));
}

// The layout submenu numbers the seven layouts, marks the general layout, and writes a new choice
// to mosaro.conf.
TEST_F(StatusMenuTest, TheLayoutMenuWritesTheGeneralLayoutAndMovesItsMark) {
    auto& m = openMenu();
    QMenu* layouts = m.layoutMenu();
    EXPECT_EQ(rows(layouts), (std::vector<std::string>{"[x] 1  Dwindle", "[ ] 2  Master", "[ ] 3  Master Links", "[ ] 4  Master Rechts",
                                                       "[ ] 5  Centered Master", "[ ] 6  Scrolling", "[ ] 7  Grid"}));
    EXPECT_EQ(symbols(layouts), (std::vector<std::string>{"glyph:dwindle", "glyph:master", "glyph:master-left", "glyph:master-right",
                                                          "glyph:centered", "glyph:scrolling", "glyph:grid"}));
    // The profile binds SUPER CTRL 1 … 7 with SUPER = option.
    EXPECT_EQ(layouts->actions()[0]->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_1));

    const std::string before = contents();
    const auto reloadsBefore = reloads();
    // Choosing the marked layout writes nothing and triggers no reload, and the mark stays where
    // it was.
    choose(layouts, QStringLiteral("1  Dwindle"));  // already marked: nothing
    EXPECT_EQ(contents(), before);
    EXPECT_EQ(reloads(), reloadsBefore);
    EXPECT_EQ(rows(layouts)[0], "[x] 1  Dwindle");

    choose(layouts, QStringLiteral("4  Master Rechts"));
    // The config text names the layout in kebab case, while the engine holds the enum value.
    EXPECT_NE(contents().find("layout = master-right"), std::string::npos);
    EXPECT_EQ(engine->config->general.layout, LayoutKind::masterRight);
    EXPECT_EQ(rows(layouts)[0], "[ ] 1  Dwindle");
    EXPECT_EQ(rows(layouts)[3], "[x] 4  Master Rechts");
    // The Layout row's icon follows the general layout.
    EXPECT_EQ(symbols(&m)[2], "glyph:master-right");
}

// The custom profile binds only what `extra` gives. Master's first binding is F5, whose key name
// is longer than one character, so it gets no shortcut even though a later binding uses M. Grid's
// first binding uses G and gets Alt+Shift+G.
TEST_F(StatusMenuTest, ALayoutKeyEquivalentComesFromTheFirstBindingOnlyWhenItsKeyIsOneCharacter) {
    auto& m = openMenu("bind = SUPER, F5, layoutmsg, master\nbind = SUPER SHIFT, M, layoutmsg, master\n"
                       "bind = SUPER SHIFT, G, layoutmsg, grid\n",
                       "custom");
    // Exactly the three lines above, so no profile bindings compete with them.
    ASSERT_EQ(engine->bindings->count(), 3u);
    const auto actions = m.layoutMenu()->actions();
    EXPECT_TRUE(actions[0]->shortcut().isEmpty());  // dwindle: no binding
    EXPECT_TRUE(actions[1]->shortcut().isEmpty());  // master: F5 comes first
    // Index 6 is Grid in the fixed layout order of the submenu.
    EXPECT_EQ(actions[6]->shortcut(), QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_G));
}

// The profile submenu marks the configured profile, leaves the file alone when that same profile
// is chosen again, and writes a new one.
TEST_F(StatusMenuTest, TheProfileMenuWritesTheProfile) {
    auto& m = openMenu();
    QMenu* profiles = m.profileMenu();
    EXPECT_EQ(rows(profiles), (std::vector<std::string>{"[x] Hyprland (original)", "[ ] Omarchy", "[ ] Custom only"}));
    EXPECT_EQ(symbols(profiles), (std::vector<std::string>{"keyboard", "keyboard", "keyboard"}));
    const std::string before = contents();
    choose(profiles, QStringLiteral("Hyprland (original)"));
    EXPECT_EQ(contents(), before);
    choose(profiles, QStringLiteral("Omarchy"));
    EXPECT_NE(contents().find("profile = omarchy"), std::string::npos);
    EXPECT_EQ(engine->config->keybinds.profile, KeybindingProfileKind::omarchy);
    EXPECT_EQ(rows(profiles), (std::vector<std::string>{"[ ] Hyprland (original)", "[x] Omarchy", "[ ] Custom only"}));
}

// A workspace's window count follows "·" only when it is above zero. Workspace 2 has no entry and
// workspace 4 an empty one, and both show the bare name. The active workspace has the checkmark
// symbol instead of square.on.square.
TEST_F(StatusMenuTest, WorkspacesShowTheirWindowCountsAndTheActiveOne) {
    auto& m = openMenu();
    // Four workspaces, numbered from 1 in the rows.
    WorkspaceState state(4);
    state.windowsByWorkspace[1] = {WindowID("a")};
    state.windowsByWorkspace[3] = {WindowID("b"), WindowID("c")};
    state.windowsByWorkspace[4] = {};
    state.activeWorkspace = 3;
    engine->state.set(state);
    settle();
    QMenu* spaces = m.workspaceMenu();
    EXPECT_EQ(rows(spaces), (std::vector<std::string>{"Arbeitsfläche 1 \u00B7 1", "Arbeitsfläche 2", "Arbeitsfläche 3 \u00B7 2",
                                                      "Arbeitsfläche 4"}));
    EXPECT_EQ(symbols(spaces), (std::vector<std::string>{"square.on.square", "square.on.square", "checkmark", "square.on.square"}));
    choose(spaces, QStringLiteral("Arbeitsfläche 3 \u00B7 2"));  // the active one: performed all the same
    // Choosing a row sends a "workspace N" command even when N is already active.
    EXPECT_EQ(*engine->lastCommand, std::optional<std::string>("workspace 3"));
}

// The warnings row and its submenu exist only while there are warnings. The row gives their count
// and each entry shows a warning's description.
TEST_F(StatusMenuTest, WarningsGetASubmenuOnlyWhenThereAreAny) {
    auto& m = openMenu();
    EXPECT_EQ(lookUp(&m, QStringLiteral("0 Konfigurationswarnung(en)")), nullptr);
    const ConfigWarning ampersand{7, "exec = a && b", "Unknown key 'exec'."};
    engine->configWarnings.set({ampersand});
    settle();
    // The text does not change with the count: "1 Konfigurationswarnung(en)".
    QAction* row = find(&m, QStringLiteral("1 Konfigurationswarnung(en)"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->menu(), m.warningsMenu());
    EXPECT_EQ(row->property("symbol").toString(), QStringLiteral("exclamationmark.triangle"));
    // Indices 0 to 10 are summary, separator, tiling, Layout, Displays, profile, Arbeitsflächen,
    // separator, Konfiguration, Anleitung and Keybindings, so the warnings row sits at 11.
    EXPECT_EQ(rows(&m)[11], "1 Konfigurationswarnung(en)");  // after "Keybindings"
    // Shown as it is: "&" is no mnemonic.
    ASSERT_EQ(m.warningsMenu()->actions().size(), 1);
    QAction* warning = m.warningsMenu()->actions()[0];
    // In the action text "&" is doubled so that Qt shows it as a literal ampersand; undoing the
    // doubling gives the description back, and iconText gives it without the doubling.
    EXPECT_EQ(warning->text().replace(QStringLiteral("&&"), QStringLiteral("&")).toStdString(), ampersand.description());
    EXPECT_EQ(warning->iconText().toStdString(), ampersand.description());

    // A 400-character line makes the entry text end in an ellipsis, while the tooltip keeps the
    // full description.
    const std::string longLine(400, 'x');
    engine->configWarnings.set({ampersand, ConfigWarning{9, longLine, "Unknown key."}});
    settle();
    EXPECT_EQ(rows(&m)[11], "2 Konfigurationswarnung(en)");
    QAction* cut = m.warningsMenu()->actions()[1];
    EXPECT_TRUE(cut->text().endsWith(QChar(0x2026)));
    EXPECT_EQ(cut->toolTip().toStdString(), (ConfigWarning{9, longLine, "Unknown key."}).description());

    // The log is cleared so the single "config" line below comes only from this trigger.
    log.clear();
    cut->trigger();
    // Choosing a warning opens the configuration file, and that shows up as one "config" log line.
    EXPECT_EQ(linesOf("config").size(), 1u);
    EXPECT_TRUE(linesOf("config")[0].starts_with("opening configuration with")) << linesOf("config")[0];

    engine->configWarnings.set({});
    settle();
    // With no warnings the row is gone and index 11 falls on the separator that followed it.
    EXPECT_EQ(rows(&m)[11], "—");
}

// Debug rows appear when the menu is filled while mod_key is held. Extra modifiers do not prevent
// it, a modifier other than mod_key does not reveal them, and the engine's own isModifierHeld flag
// reveals them too.
TEST_F(StatusMenuTest, DebugRowsShowOnlyWhileTheMainModifiersAreHeld) {
    auto& m = openMenu();  // mod_key = alt
    const auto debugShown = [&] { return lookUp(&m, QStringLiteral("Debug \u2014 Diagnose \u2026")) != nullptr; };
    EXPECT_FALSE(debugShown());
    held = KeyModifiers::option | KeyModifiers::shift;  // further modifiers do not matter
    Q_EMIT m.aboutToShow();
    ASSERT_TRUE(debugShown());
    const auto all = rows(&m);
    // The two debug rows and their separator come right before "Über Mosaro …".
    EXPECT_EQ(std::vector<std::string>(all.end() - 7, all.end()),
              (std::vector<std::string>{"—", "Debug \u2014 Diagnose \u2026", "Debug \u2014 Einrichtung \u2026", "—",
                                        "Über Mosaro \u2026", "—", "Mosaro beenden"}));
    choose(&m, QStringLiteral("Debug \u2014 Diagnose \u2026"));
    choose(&m, QStringLiteral("Debug \u2014 Einrichtung \u2026"));
    EXPECT_EQ(presented, (std::vector<std::string>{"mosaro.diagnostics", "mosaro.macsetup"}));

    // Shift without Alt is not mod_key, so refilling hides the rows again.
    held = KeyModifiers::shift;
    Q_EMIT m.aboutToShow();
    EXPECT_FALSE(debugShown());
    // Here `held` still reports only Shift, so the rows come back through the engine's flag alone.
    engine->isModifierHeld.set(true);  // the engine saw them go down
    settle();
    EXPECT_TRUE(debugShown());
}

// An empty mod_key reveals nothing, whatever the test reports as held and even with the engine's
// flag set.
TEST_F(StatusMenuTest, WithAnEmptyMainModifierSetTheDebugRowsNeverShow) {
    auto& m = openMenu();
    // No file gives an empty set; the engine's value can hold one all the same.
    MosaroConfig config = *engine->config;
    config.input.modKey = KeyModifiers::none;
    engine->config.set(config);
    ASSERT_TRUE(engine->config->input.modKey.isEmpty());
    held = KeyModifiers::option | KeyModifiers::control | KeyModifiers::shift | KeyModifiers::command;
    engine->isModifierHeld.set(true);
    Q_EMIT m.aboutToShow();
    EXPECT_EQ(lookUp(&m, QStringLiteral("Debug \u2014 Diagnose \u2026")), nullptr);
}

// The configuration submenu: its rows and symbols, revealing the file, reloading, opening the
// settings window, and opening the file.
TEST_F(StatusMenuTest, TheConfigurationSubmenu) {
    auto& m = openMenu();
    QMenu* configuration = m.configurationMenu();
    EXPECT_EQ(rows(configuration), (std::vector<std::string>{"mosaro.conf öffnen \u2026", "Im Dateimanager zeigen", "—",
                                                             "Konfiguration neu laden", "—", "Einstellungen \u2026"}));
    // Four symbols for the four non-separator rows.
    EXPECT_EQ(symbols(configuration), (std::vector<std::string>{"doc.text", "folder", "arrow.clockwise", "gearshape"}));
    choose(configuration, QStringLiteral("Im Dateimanager zeigen"));
    // The file revealed is the fixture's mosaro.conf.
    EXPECT_EQ(desktop.revealedPaths(), std::vector<std::string>{file().string()});
    const auto before = reloads();
    choose(configuration, QStringLiteral("Konfiguration neu laden"));
    // One reload, counted by the sound it plays.
    EXPECT_EQ(reloads(), before + 1);
    choose(configuration, QStringLiteral("Einstellungen \u2026"));
    EXPECT_EQ(presented, std::vector<std::string>{"mosaro.settings"});
    // Cleared so the "config" line checked next comes from opening the file.
    log.clear();
    choose(configuration, QStringLiteral("mosaro.conf öffnen \u2026"));
    ASSERT_EQ(linesOf("config").size(), 1u);
    EXPECT_TRUE(linesOf("config")[0].starts_with("opening configuration with"));
}

// While the menu is visible, engine changes are applied to the existing actions on the next turn
// of the event loop instead of rebuilding them, so pointers taken earlier stay valid.
TEST_F(StatusMenuTest, AnOpenMenuIsUpdatedInPlace) {
    auto& m = openMenu();
    m.popup(QPoint(0, 0));
    ASSERT_TRUE(m.isVisible());
    QAction* tiling = find(&m, QStringLiteral("Tiling aktiv"));
    QAction* firstWorkspace = m.workspaceMenu()->actions()[0];
    engine->isEnabled.set(false);
    WorkspaceState state(10);
    state.windowsByWorkspace[1] = {WindowID("a")};
    engine->state.set(state);
    // The update is queued, so right after the changes nothing is applied yet.
    EXPECT_TRUE(tiling->isChecked());  // on the next turn of the event loop
    QCoreApplication::processEvents();
    EXPECT_FALSE(tiling->isChecked());
    // The same QAction objects are kept.
    EXPECT_EQ(find(&m, QStringLiteral("Tiling aktiv")), tiling);
    EXPECT_EQ(m.workspaceMenu()->actions()[0], firstWorkspace);
    EXPECT_EQ(firstWorkspace->text(), QStringLiteral("Arbeitsfläche 1 \u00B7 1"));
    m.hide();
}

// Without a tray, or with the menu closed, the engine's changes cost the menu nothing: it is
// filled when it opens.
TEST_F(StatusMenuTest, AClosedMenuIsFilledOnlyWhenItOpens) {
    // Nothing is updated while the menu is closed, even after the event loop has run; aboutToShow
    // brings every row up to date.
    auto& m = openMenu();
    QAction* firstWorkspace = m.workspaceMenu()->actions()[0];
    WorkspaceState state(10);
    state.windowsByWorkspace[1] = {WindowID("a")};
    engine->state.set(state);
    engine->isEnabled.set(false);
    QCoreApplication::processEvents();
    // Still the text from when the menu was filled, before the window was added.
    EXPECT_EQ(firstWorkspace->text(), QStringLiteral("Arbeitsfläche 1"));
    EXPECT_TRUE(find(&m, QStringLiteral("Tiling aktiv"))->isChecked());
    Q_EMIT m.aboutToShow();
    // Filling on open writes into the same action, so the earlier pointer shows the new text.
    EXPECT_EQ(firstWorkspace->text(), QStringLiteral("Arbeitsfläche 1 \u00B7 1"));
    EXPECT_FALSE(find(&m, QStringLiteral("Tiling aktiv"))->isChecked());
}

// A lone modifier key neither closes the open menu nor, let go, hides the debug rows its
// press revealed: they can be chosen with the keys released.
TEST_F(StatusMenuTest, TheMainModifierPressedInTheOpenMenuRevealsTheDebugRowsAndKeepsItOpen) {
    // Key events sent to the open menu or to its submenu: pressing mod_key reveals the debug rows,
    // and neither the press nor the release closes the menu.
    auto& m = openMenu();  // mod_key = alt
    const auto debugShown = [&] { return lookUp(&m, QStringLiteral("Debug \u2014 Diagnose \u2026")) != nullptr; };
    m.popup(QPoint(0, 0));
    ASSERT_TRUE(m.isVisible());
    ASSERT_FALSE(debugShown());
    // Rows added to an open menu make the window system close it: the reveal only shows rows.
    const QList<QAction*> before = m.actions();

    // One synthetic key event and the menu it is sent to.
    struct Key {
        QEvent::Type type;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QMenu* in;
    };
    // Shift alone is not the main modifier; Alt pressed in the open submenu is.
    for (const Key k : {Key{QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier, &m},
                        Key{QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier, &m},
                        Key{QEvent::KeyPress, Qt::Key_Alt, Qt::NoModifier, m.workspaceMenu()},
                        Key{QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier, m.workspaceMenu()},
                        Key{QEvent::KeyPress, Qt::Key_Alt, Qt::NoModifier, &m},
                        Key{QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier, &m}}) {
        // The menu stays open after every event. The debug rows are hidden through both Shift
        // events and shown from the first Alt press onward, including after each release.
        QKeyEvent event(k.type, k.key, k.modifiers);
        QApplication::sendEvent(k.in, &event);
        QCoreApplication::processEvents();
        EXPECT_TRUE(m.isVisible()) << k.key << " " << k.type;
        EXPECT_EQ(debugShown(), k.key == Qt::Key_Alt) << k.key << " " << k.type;
    }
    // Same actions in the same order as before the keys were sent.
    EXPECT_EQ(m.actions(), before);
    // With nothing held any more, the revealed row can still be chosen.
    choose(&m, QStringLiteral("Debug \u2014 Diagnose \u2026"));
    EXPECT_EQ(presented, std::vector<std::string>{"mosaro.diagnostics"});

    // Closed and opened again with nothing held: gone.
    m.hide();
    // Reopening fills the menu again with `held` empty and the engine's flag unset, so the rows
    // are hidden.
    Q_EMIT m.aboutToShow();
    EXPECT_FALSE(debugShown());
}

// Opened near the bottom of the screen (the tray in a panel there), the menu that the debug
// rows make taller stays inside the screen's available area: "Mosaro beenden" stays in reach.
TEST_F(StatusMenuTest, TheDebugRowsRevealedInTheOpenMenuKeepItInsideTheAvailableArea) {
    // The menu is opened 2 pixels above the bottom of the available area, so a popup growing
    // downward would leave the area.
    auto& m = openMenu();  // mod_key = alt
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    m.popup(QPoint(area.left() + 20, area.bottom() - 2));
    ASSERT_TRUE(m.isVisible());
    // Height before the reveal, to show that the menu really grew.
    const int closedHeight = m.height();
    EXPECT_TRUE(area.contains(m.geometry()));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Alt, Qt::NoModifier);
    QApplication::sendEvent(&m, &press);
    QCoreApplication::processEvents();
    ASSERT_NE(lookUp(&m, QStringLiteral("Debug \u2014 Diagnose \u2026")), nullptr);
    EXPECT_GT(m.height(), closedHeight);
    // After growing, the whole menu is still inside the available area, because it was moved up or
    // its height was otherwise kept within the area.
    EXPECT_TRUE(area.contains(m.geometry())) << m.geometry().y() << "+" << m.height() << " in " << area.y() << "+" << area.height();
    m.hide();
}

// The menu shows the quit shortcut beside "Mosaro beenden"; pressed in the open menu or one
// of its submenus, it closes the menu and quits.
TEST_F(StatusMenuTest, TheQuitShortcutWorksInTheOpenMenu) {
    // The quit row's shortcut is read from the action and sent as a key press, first to the main
    // menu and then to the workspace submenu.
    auto& m = openMenu();
    QAction* quit = find(&m, QStringLiteral("Mosaro beenden"));
    ASSERT_NE(quit, nullptr);
    const QKeySequence shown = quit->shortcut();
    EXPECT_EQ(shown, QKeySequence(QStringLiteral("Ctrl+Q")));
    int expected = 0;
    for (QMenu* in : {static_cast<QMenu*>(&m), m.workspaceMenu()}) {
        // Reopened on each pass because the previous press closed it.
        m.popup(QPoint(100, 100));
        ASSERT_TRUE(m.isVisible());
        // Built from the first key combination of the shown sequence, Q with Control.
        QKeyEvent press(QEvent::KeyPress, shown[0].key(), shown[0].keyboardModifiers());
        QApplication::sendEvent(in, &press);
        QCoreApplication::processEvents();
        EXPECT_FALSE(m.isVisible());
        // Each press quits exactly once.
        EXPECT_EQ(quits, ++expected);
    }
    // Closed, the menu takes no keys.
    QKeyEvent press(QEvent::KeyPress, shown[0].key(), shown[0].keyboardModifiers());
    // The same press sent to the closed menu does not run the quit callback.
    QApplication::sendEvent(&m, &press);
    EXPECT_EQ(quits, expected);
}

// ------------------------------------------------------------------ displays

class DisplaysMenuTest : public StatusMenuTest {
protected:
    // Replaces the simulated screens, has the engine rebuild its display list, then refills the
    // menu.
    void connect(std::vector<platform::Screen> screens) {
        desktop.setScreens(std::move(screens), false);
        engine->refreshDisplays();
        settle();
    }
    // Display keys come from the engine in its display order.
    std::string keyOf(std::size_t i) const { return engine->displays->at(i).key; }
    // Looks up a display's submenu by key; returns nullptr when no display has that key.
    DisplayLayoutMenu* menuOf(std::size_t i) const { return menu->displaysMenu()->menuFor(keyOf(i)); }
};

// With no screens, the Displays submenu holds one disabled line and the row keeps the
// single-display symbol.
TEST_F(DisplaysMenuTest, NoDisplayLeavesAnInactiveLine) {
    auto& m = openMenu();
    connect({});
    EXPECT_EQ(rows(m.displaysMenu()), std::vector<std::string>{"Kein Display erkannt (off)"});
    EXPECT_EQ(symbols(&m)[3], "display");
}

// A display without its own line in the file follows the general layout, shown by the "Standard"
// row. Choosing a layout explicitly writes a line even when it equals the general one, and
// choosing "Standard" again removes that line.
TEST_F(DisplaysMenuTest, ADisplayWithoutALineFollowsTheDefault) {
    auto& m = openMenu();
    connect({SimDesktop::screen({0, 0, 1440, 900}, "Built-in Display")});
    EXPECT_EQ(rows(m.displaysMenu()), std::vector<std::string>{"Built-in Display \u2014 Dwindle"});
    EXPECT_EQ(symbols(m.displaysMenu()), std::vector<std::string>{"glyph:dwindle"});
    DisplayLayoutMenu* display = menuOf(0);
    ASSERT_NE(display, nullptr);
    // "Standard" names the current general layout in parentheses, followed by a separator and the
    // seven layouts in the same order as the Layout submenu.
    EXPECT_EQ(rows(display), (std::vector<std::string>{"[x] Standard (Dwindle)", "—", "[ ] Dwindle", "[ ] Master", "[ ] Master Links",
                                                       "[ ] Master Rechts", "[ ] Centered Master", "[ ] Scrolling", "[ ] Grid"}));
    // Index 1 is the explicit "Dwindle" row, since symbols() skips the separator.
    EXPECT_EQ(symbols(display)[1], "glyph:dwindle");
    // Per-display rows carry no shortcuts, unlike the general Layout submenu.
    for (const QAction* action : display->actions()) EXPECT_TRUE(action->shortcut().isEmpty());

    // The general layout chosen explicitly: a line of its own, no longer following.
    choose(display, QStringLiteral("Dwindle"));
    EXPECT_NE(contents().find(keyOf(0) + " = dwindle"), std::string::npos) << contents();
    EXPECT_EQ(rows(display)[0], "[ ] Standard (Dwindle)");
    EXPECT_EQ(rows(display)[2], "[x] Dwindle");
    std::string text = contents();
    // 16 is the length of "layout = dwindle", so only the general layout is changed to grid; the
    // display's own line stays.
    text.replace(text.find("layout = dwindle"), 16, "layout = grid");
    write(text);
    engine->reload(OperationSource::configurationFile);
    settle();
    // The display keeps dwindle from its own line, while "Standard" now reads Grid.
    EXPECT_EQ(rows(m.displaysMenu()), std::vector<std::string>{"Built-in Display \u2014 Dwindle"});
    EXPECT_EQ(rows(display)[0], "[ ] Standard (Grid)");

    // Back to the default: the line goes; chosen again, nothing is written.
    choose(display, QStringLiteral("Standard (Grid)"));
    // Back to the default, the display's line is removed and it follows the general grid.
    EXPECT_EQ(contents().find(keyOf(0) + " = "), std::string::npos);
    EXPECT_EQ(rows(m.displaysMenu()), std::vector<std::string>{"Built-in Display \u2014 Grid"});
    EXPECT_EQ(rows(display)[0], "[x] Standard (Grid)");
    const std::string before = contents();
    const auto reloadsBefore = reloads();
    // Choosing the already marked default again writes nothing and triggers no reload.
    choose(display, QStringLiteral("Standard (Grid)"));
    EXPECT_EQ(contents(), before);
    EXPECT_EQ(reloads(), reloadsBefore);
}

// Two screens with the same name differ by the third argument and get separate keys, and so
// separate lines and submenus.
TEST_F(DisplaysMenuTest, TwoDisplaysOfOneModelKeepALineEach) {
    auto& m = openMenu();
    connect({SimDesktop::screen({0, 0, 1920, 1080}, "DELL U2720Q", 11), SimDesktop::screen({1920, 0, 1920, 1080}, "DELL U2720Q", 12)});
    ASSERT_NE(keyOf(0), keyOf(1));
    // With two displays the Displays row uses the "display.2" symbol.
    EXPECT_EQ(symbols(&m)[3], "display.2");
    EXPECT_EQ(rows(m.displaysMenu()), (std::vector<std::string>{"DELL U2720Q \u2014 Dwindle", "DELL U2720Q \u2014 Dwindle"}));
    choose(menuOf(1), QStringLiteral("Grid"));
    choose(menuOf(0), QStringLiteral("Master"));
    // Both choices end up as separate entries in the engine's display layouts.
    EXPECT_EQ(engine->config->displayLayouts,
              (std::map<std::string, LayoutKind>{{keyOf(0), LayoutKind::master}, {keyOf(1), LayoutKind::grid}}));
    EXPECT_EQ(rows(m.displaysMenu()), (std::vector<std::string>{"DELL U2720Q \u2014 Master", "DELL U2720Q \u2014 Grid"}));
    EXPECT_EQ(symbols(m.displaysMenu()), (std::vector<std::string>{"glyph:master", "glyph:grid"}));

    // One unplugged: the other is the model's only display now and goes by the plain key,
    // which has no line; the submenus of both former keys go.
    QPointer<DisplayLayoutMenu> first = menuOf(0);
    connect({SimDesktop::screen({0, 0, 1920, 1080}, "DELL U2720Q", 11)});
    // Posted deferred deletions are processed now, so submenus scheduled for deletion are gone
    // before `first` is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // As the model's only display, the remaining one takes the plain key with no distinguishing
    // suffix.
    EXPECT_EQ(keyOf(0), "dell-u2720q");
    EXPECT_EQ(symbols(&m)[3], "display");
    EXPECT_EQ(m.displaysMenu()->menus().size(), 1u);
    EXPECT_EQ(first.data(), nullptr);
    // The plain key has no line, so the display follows the general dwindle again.
    EXPECT_EQ(rows(m.displaysMenu()), std::vector<std::string>{"DELL U2720Q \u2014 Dwindle"});
}

}  // namespace
}  // namespace mosaro::testing
