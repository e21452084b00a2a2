// The master menu and the window-action menu driven through the engine on the in-memory
// desktop, whose panels record what they were asked to draw: opening, the key routing, page
// switches, wrap-around selection over disabled rows, and what each choice does.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "LayoutTestAccess.hpp"
#include "core/config/DefaultConfigTemplate.hpp"
#include "core/dispatch/WindowActionShortcuts.hpp"
#include "core/layout/OverlayGeometry.hpp"
#include "core/support/FileIO.hpp"

using namespace mosaro;
using namespace mosaro::platform;
using namespace mosaro::platform::sim;

namespace {
constexpr std::uint16_t kReturn = 36, kEnter = 76, kEscape = 53, kLeft = 123, kRight = 124, kDown = 125, kUp = 126, kA = 0;

std::string masterLayoutConfig() {
    std::string text(DefaultConfigTemplate::contents);
    auto at = text.find("layout = dwindle");
    text.replace(at, 16, "layout = master");
    return text;
}
}  // namespace

class MenuTest : public mosaro::testing::WindowFlowFixture {
protected:
    // Windows "One", "Two" and an untitled one of "Editor" tiled under the master layout;
    // the layout pass puts the badge on w1.
    WindowManager& startWith(int windows, const std::string& extraLines = {}) {
        EXPECT_TRUE(fileio::writeFileAtomically(configDirectory / "mosaro.conf", masterLayoutConfig() + extraLines).has_value());
        app = desktop.addApplication("Editor");
        const char* titles[] = {"One", "Two", ""};
        for (int i = 0; i < windows; ++i) elements.push_back(open(app, {100.0 + 50 * i, 100, 800, 600}, titles[i % 3]));
        auto& e = startEngine();
        e.presentWindow = [this](WindowScene scene) { presented.push_back(scene); };
        log.clear();
        return e;
    }

    SimPanel& masterPanel() { return *desktop.panels(PanelKind::masterMenu).at(0); }
    SimPanel& actionPanel() { return *desktop.panels(PanelKind::actionMenu).at(0); }
    static const MenuContent& menuOf(const SimPanel& panel) { return std::get<MenuContent>(panel.content()); }
    bool key(std::uint16_t code, std::uint64_t flags = 0) { return desktop.pressKey(code, flags); }
    MasterMenuOverlay& menu() { return engine->masterMenu(); }
    WindowActionOverlay& actions() { return engine->actionOverlay(); }
    std::optional<Rect> watcherFrame() { return engine->minimizeButtonWatcher().overlayFrameInAX; }
    std::size_t indexOf(const std::string& id) const {
        const auto& items = engine->masterMenu().items();
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i].id == id) return i;
        ADD_FAILURE() << "no row " << id;
        return 0;
    }
    // Clicks a row of the open master menu.
    void choose(const std::string& id) { ASSERT_TRUE(masterPanel().chooseRow(indexOf(id))); }
    std::string configText() const { return fileio::readFile(configDirectory / "mosaro.conf").value_or(""); }
    // Whether a line sets `key` to `value` (blanks around the sign and a comment allowed).
    static bool hasLine(const std::string& text, const std::string& key, const std::string& value) {
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            auto trim = [](std::string t) {
                if (auto hash = t.find('#'); hash != std::string::npos) t.erase(hash);
                auto first = t.find_first_not_of(" \t");
                auto last = t.find_last_not_of(" \t");
                return first == std::string::npos ? std::string() : t.substr(first, last - first + 1);
            };
            auto eq = line.find('=');
            if (eq == std::string::npos) continue;
            if (trim(line.substr(0, eq)) == key && trim(line.substr(eq + 1)) == value) return true;
        }
        return false;
    }
    Rect badgeFrame() { return engine->masterBadges().overlays().at(0)->frameInAX(); }
    void openActionsFor(std::size_t window) {
        engine->presentActionOverlay({100.0 + 50 * static_cast<double>(window) + 54, 108, 14, 14}, elements.at(window));
    }

    pid_t app = 0;
    std::vector<ElementRef> elements;
    std::vector<WindowScene> presented;
};

// ------------------------------------------------------------------------------ master menu
TEST_F(MenuTest, TheMasterMenuHangsUnderTheBadgeAndGrabsTheOverlayKeysOnlyWhileOpen) {
    auto& e = startWith(2);
    EXPECT_FALSE(desktop.keyInterest().overlayKeys);
    e.presentMasterMenu(WindowID("w2"));  // no badge on w2: nothing
    EXPECT_FALSE(masterPanel().isVisible());

    e.presentMasterMenu(WindowID("w1"));
    ASSERT_TRUE(masterPanel().isVisible());
    EXPECT_TRUE(desktop.keyInterest().overlayKeys);
    const auto& content = menuOf(masterPanel());
    EXPECT_EQ(content.look, MenuLook::masterMenu);
    EXPECT_EQ(content.title, "Hauptfenster");
    EXPECT_EQ(content.subtitle, std::optional<std::string>("One"));
    EXPECT_EQ(content.rows.size(), 8u);
    EXPECT_EQ(content.selectedIndex, std::optional<std::size_t>(0));
    EXPECT_EQ(content.hint, "Hoch/Herunter ausw\u00e4hlen \u00b7 Eingabe ausf\u00fchren \u00b7 Esc zur\u00fcck");
    // The badge's display keeps the menu 8 points inside.
    const auto expected = OverlayGeometry::clamped(OverlayGeometry::naturalRect(badgeFrame(), desktop.menuSize(content)),
                                                   primaryUsable, 8);
    EXPECT_EQ(masterPanel().frame(), expected);
    EXPECT_EQ(menu().frameInAX(), expected);
    EXPECT_EQ(watcherFrame(), expected);
    EXPECT_EQ(linesOf("windows"), (std::vector<std::string>{"master menu: 8 rows,             layout master,             2 tiled windows"}));

    EXPECT_TRUE(key(kEscape));
    EXPECT_FALSE(masterPanel().isVisible());
    EXPECT_FALSE(desktop.keyInterest().overlayKeys);
    EXPECT_EQ(watcherFrame(), std::nullopt);  // the window-action menu is closed too
}

TEST_F(MenuTest, AMenuNearTheScreensEdgeIsShiftedBackInside) {
    auto& e = startWith(1);
    // The master fills the usable area; its badge sits at the top centre. Drag it far right.
    e.updateMasterBadges({{WindowID("w1"), {1300, 800, 140, 100}, "\u2605 Master"}});
    e.presentMasterMenu(WindowID("w1"));
    auto frame = masterPanel().frame();
    EXPECT_DOUBLE_EQ(frame.maxX(), primaryUsable.maxX() - 8);
    EXPECT_DOUBLE_EQ(frame.maxY(), primaryUsable.maxY() - 8);
}

TEST_F(MenuTest, ArrowsWrapAroundAndSkipTheDisabledRows) {
    auto& e = startWith(1);
    e.presentMasterMenu(WindowID("w1"));
    // With one tiled window, rotating and choosing the master are disabled.
    const auto& items = menu().items();
    ASSERT_FALSE(items[0].isEnabled);
    ASSERT_FALSE(items[1].isEnabled);
    const auto last = static_cast<std::int64_t>(items.size()) - 1;
    EXPECT_EQ(menu().selection(), 2);
    struct Step {
        std::uint16_t key;
        std::int64_t selection;
    };
    for (auto [k, expected] : {Step{kUp, last}, Step{kDown, 2}, Step{kLeft, last}, Step{kRight, 2}, Step{kDown, 3}, Step{kUp, 2}}) {
        EXPECT_TRUE(key(k));
        EXPECT_EQ(menu().selection(), expected) << "key " << k;
        EXPECT_EQ(menuOf(masterPanel()).selectedIndex, std::optional<std::size_t>(static_cast<std::size_t>(expected)));
    }
    // The panel stays where it was while the selection moves.
    EXPECT_EQ(masterPanel().timesShown(), 1);
}

TEST_F(MenuTest, SubPagesOpenOnTheirFirstEnabledRowAndEscapeOrBackReturnsToTheRoot) {
    auto& e = startWith(3);
    e.presentMasterMenu(WindowID("w1"));
    EXPECT_TRUE(key(kDown));
    ASSERT_EQ(menu().items()[static_cast<std::size_t>(menu().selection())].id, "choose");
    EXPECT_TRUE(key(kReturn));
    EXPECT_EQ(menu().page(), MasterMenu::Page::chooseMaster);
    // The current master is checked and disabled, so the first other window is selected.
    ASSERT_GE(menu().items().size(), 3u);
    EXPECT_TRUE(menu().items()[0].isChecked);
    EXPECT_FALSE(menu().items()[0].isEnabled);
    EXPECT_EQ(menu().selection(), 1);
    EXPECT_EQ(menuOf(masterPanel()).title, "Hauptfenster w\u00e4hlen");
    EXPECT_FALSE(menuOf(masterPanel()).subtitle.has_value());
    // The untitled window shows its application's name.
    EXPECT_EQ(menu().items()[2].title, "Editor");
    EXPECT_EQ(menu().frameInAX(), std::optional<Rect>(masterPanel().frame()));

    EXPECT_TRUE(key(kEscape));
    EXPECT_EQ(menu().page(), MasterMenu::Page::root);
    EXPECT_TRUE(masterPanel().isVisible());
    EXPECT_EQ(menu().selection(), 0);

    // The back row of a sub-page, chosen with keypad Enter.
    menu().open(MasterMenu::Page::ratio);
    EXPECT_TRUE(key(kUp));
    ASSERT_EQ(menu().items()[static_cast<std::size_t>(menu().selection())].id, "back");
    EXPECT_TRUE(key(kEnter));
    EXPECT_EQ(menu().page(), MasterMenu::Page::root);
    EXPECT_TRUE(masterPanel().isVisible());
    EXPECT_EQ(masterPanel().timesShown(), 1);
}

TEST_F(MenuTest, KeysReachAMenuOnlyWithoutModifiersAndTheMasterMenuComesFirst) {
    auto& e = startWith(3);
    e.presentMasterMenu(WindowID("w1"));
    openActionsFor(1);
    ASSERT_TRUE(masterPanel().isVisible());
    ASSERT_TRUE(actionPanel().isVisible());
    const auto actionSelection = actions().selection();

    EXPECT_TRUE(key(kDown));
    EXPECT_EQ(menu().selection(), 1);
    EXPECT_EQ(actions().selection(), actionSelection);

    // A chord with Down and a plain letter go on to the binding lookup: unbound, they pass.
    std::optional<std::uint64_t> unbound;
    for (auto flags : {eventflags::option, eventflags::control, eventflags::shift | eventflags::control,
                       eventflags::option | eventflags::control | eventflags::command})
        if (!unbound && !e.bindings->binding(EventTapMonitor::modifiers(flags), kDown)) unbound = flags;
    ASSERT_TRUE(unbound.has_value());
    EXPECT_FALSE(key(kDown, *unbound));
    EXPECT_FALSE(key(kA));
    EXPECT_EQ(menu().selection(), 1);

    // Escape on the master menu's root closes it; the watcher falls back to the other menu.
    EXPECT_TRUE(key(kEscape));
    EXPECT_FALSE(masterPanel().isVisible());
    EXPECT_EQ(watcherFrame(), actions().frameInAX());
    EXPECT_TRUE(desktop.keyInterest().overlayKeys);
    EXPECT_TRUE(key(kDown));
    EXPECT_NE(actions().selection(), actionSelection);
}

TEST_F(MenuTest, AnOpenDashboardTakesEveryKeyBeforeTheMenus) {
    auto& e = startWith(3);
    openActionsFor(1);
    ASSERT_TRUE(actionPanel().isVisible());
    const auto selection = actions().selection();
    e.presentDashboard();
    ASSERT_TRUE(e.dashboard().isVisible());
    // Any modifiers: the dashboard consumes the key, the menu underneath does not move.
    EXPECT_TRUE(key(kDown));
    EXPECT_TRUE(key(kDown, eventflags::shift | eventflags::control));
    EXPECT_EQ(actions().selection(), selection);
    e.dashboard().hide();
    EXPECT_TRUE(desktop.keyInterest().overlayKeys);  // the menu is still open
    EXPECT_TRUE(key(kDown));
    EXPECT_NE(actions().selection(), selection);
}

// Either menu holds the keyboard while open: a click anywhere else must close it and give the
// keys back (the window-action menu has no title-bar button watcher to close it here).
TEST_F(MenuTest, AClickOutsideClosesEitherMenuAndGivesBackTheKeysAClickInsideDoesNot) {
    auto& e = startWith(2);
    struct Case {
        std::string name;
        std::function<void()> open;
        std::function<const SimPanel&()> panel;
    };
    const std::vector<Case> cases{
        {"master menu", [&] { e.presentMasterMenu(WindowID("w1")); }, [&]() -> const SimPanel& { return masterPanel(); }},
        {"window actions", [&] { e.perform(Command::showWindowActions(), OperationSource::keyboard); },
         [&]() -> const SimPanel& { return actionPanel(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.open();
        ASSERT_TRUE(c.panel().isVisible());
        const auto frame = c.panel().frame();
        desktop.click({frame.midX(), frame.midY()});
        EXPECT_TRUE(c.panel().isVisible());
        EXPECT_TRUE(desktop.keyInterest().overlayKeys);
        desktop.click({frame.maxX() + 20, frame.midY()}, MouseButton::other);
        EXPECT_FALSE(c.panel().isVisible());
        EXPECT_FALSE(desktop.keyInterest().overlayKeys);
        EXPECT_EQ(desktop.mouseMonitorCount(), 0u);
    }
}

// The click on the badge that opens the master menu may be heard of by the pointer watch only
// after the menu is open: it does not close it again.
TEST_F(MenuTest, TheClickOnTheBadgeThatOpenedTheMasterMenuDoesNotCloseIt) {
    auto& e = startWith(2);
    e.presentMasterMenu(WindowID("w1"));
    ASSERT_TRUE(masterPanel().isVisible());
    const Rect badge = badgeFrame();
    desktop.click({badge.midX(), badge.midY()}, MouseButton::right);
    EXPECT_TRUE(masterPanel().isVisible());
    EXPECT_TRUE(desktop.keyInterest().overlayKeys);
}

TEST_F(MenuTest, TheEffectsWriteTheConfigurationAndReloadUnderTheMenusSource) {
    struct Case {
        std::string row;
        std::optional<MasterMenu::Page> page;
        std::string key;
        std::string value;
        std::function<bool(const MosaroConfig&)> loaded;
    };
    for (const auto& c : {
             Case{"pin", std::nullopt, "pinned", "true", [](const MosaroConfig& m) { return m.master.pinned; }},
             Case{"orientation", std::nullopt, "orientation", "top", [](const MosaroConfig& m) { return !m.master.onLeft; }},
             Case{"hide", std::nullopt, "master_badge", "false",
                  [](const MosaroConfig& m) { return !m.decoration.showMasterBadge; }},
             Case{"layout.grid", MasterMenu::Page::layout, "layout", "grid",
                  [](const MosaroConfig& m) { return m.general.layout == LayoutKind::grid; }},
         }) {
        SCOPED_TRACE(c.row);
        auto& e = startWith(2);
        e.presentMasterMenu(WindowID("w1"));
        if (c.page) menu().open(*c.page);
        choose(c.row);
        EXPECT_FALSE(masterPanel().isVisible());
        EXPECT_TRUE(hasLine(configText(), c.key, c.value)) << configText();
        EXPECT_TRUE(c.loaded(*e.config));
        EXPECT_EQ(desktop.soundsPlayed().back(), "Tink");
        EXPECT_FALSE(e.activeSource().has_value());
        engine.reset();
        elements.clear();
        desktop.terminateApplication(app);
    }
}

TEST_F(MenuTest, RotatingAndTheRatioRunTheirCommandsUnderTheMenusSource) {
    auto& e = startWith(3);
    e.presentMasterMenu(WindowID("w1"));
    choose("rotate");
    EXPECT_EQ(model().tiledActiveWindows().front(), WindowID("w2"));
    auto commands = recordsOf(WindowOperation::Kind::command);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].operation, WindowOperation::command(Command::rotateMaster(false)));
    EXPECT_EQ(commands[0].source, OperationSource::masterMenu);
    EXPECT_EQ(linesOf("dispatch").front(), "master menu: rotate(reverse: false)");

    e.presentMasterMenu(WindowID("w2"));
    menu().open(MasterMenu::Page::ratio);
    choose("ratio.70");
    EXPECT_DOUBLE_EQ(e.config->master.ratio, 0.70);
    EXPECT_TRUE(hasLine(configText(), "mfact", "0.7")) << configText();
    commands = recordsOf(WindowOperation::Kind::command);
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[1].source, OperationSource::masterMenu);

    e.presentMasterMenu(WindowID("w2"));
    choose("settings");
    EXPECT_EQ(presented, (std::vector<WindowScene>{WindowScene::settings}));
}

TEST_F(MenuTest, PromotingAnotherWindowMakesItTheMasterAndRecordsTheOldOne) {
    auto& e = startWith(3);
    e.presentMasterMenu(WindowID("w1"));
    menu().open(MasterMenu::Page::chooseMaster);
    desktop.clearWrites();
    choose("window.w3");
    EXPECT_EQ(model().tiledActiveWindows().front(), WindowID("w3"));
    EXPECT_EQ(model().focused, std::optional<WindowID>("w3"));
    auto promoted = recordsOf(WindowOperation::Kind::promoted);
    ASSERT_EQ(promoted.size(), 1u);
    EXPECT_EQ(idsOf(promoted[0]), (std::vector<WindowID>{"w3"}));
    EXPECT_EQ(promoted[0].detail, std::optional<std::string>("vorher w1"));
    EXPECT_EQ(promoted[0].source, OperationSource::masterMenu);
    EXPECT_FALSE(desktop.writes(elements[2]).empty());  // laid out again
    EXPECT_EQ(linesOf("dispatch").front(), "master menu: promote(w3)");

    // The master itself: nothing beyond the log line.
    log.clear();
    e.performMasterMenuEffect(MasterMenu::Effect::promote(WindowID("w3")), WindowID("w3"));
    EXPECT_EQ(recordsOf(WindowOperation::Kind::promoted).size(), 1u);
    EXPECT_EQ(linesOf("dispatch"), (std::vector<std::string>{"master menu: promote(w3)"}));
}

TEST_F(MenuTest, TheContextListsTheBadgeDisplaysTiledWindowsWithTheWindowFirst) {
    desktop.setScreens({SimDesktop::screen({0, 0, 1000, 800}, "A", 1), SimDesktop::screen({1000, 0, 1000, 800}, "B", 2)}, false);
    ASSERT_TRUE(fileio::writeFileAtomically(configDirectory / "mosaro.conf", masterLayoutConfig()).has_value());
    app = desktop.addApplication("Editor");
    for (Rect r : {Rect{0, 0, 500, 800}, Rect{500, 0, 500, 800}, Rect{1000, 0, 500, 800}, Rect{1500, 0, 500, 800}, Rect{300, 300, 200, 200}})
        elements.push_back(open(app, r, "t"));
    auto& e = startEngine();
    changeState([](WorkspaceState& s) { s.toggleFloating(WindowID("w5")); });
    relayout();
    auto ids = [](const MasterMenu::Context& c) {
        std::vector<std::string> out;
        for (const auto& w : c.windows) out.push_back(w.id.rawValue);
        return out;
    };
    const auto tiled = e.tileableActiveWindows();
    ASSERT_EQ(tiled.size(), 4u);
    // The window of the second display and its neighbour there, whatever the order.
    const auto onB = e.currentFrames().at(WindowID("w3")).minX() >= 1000 ? "w3" : "w1";
    auto context = e.masterMenuContext(WindowID(onB));
    ASSERT_EQ(context.windows.size(), 2u);
    EXPECT_EQ(context.windows[0].id, WindowID(onB));
    EXPECT_GE(e.currentFrames().at(context.windows[1].id).minX(), 1000);
    EXPECT_EQ(context.layout, LayoutKind::master);
    EXPECT_DOUBLE_EQ(context.ratio, e.config->master.ratio);

    // A window outside the tiled set comes first, then every tiled window of the workspace.
    EXPECT_EQ(ids(e.masterMenuContext(WindowID("w5"))).size(), 5u);
    EXPECT_EQ(ids(e.masterMenuContext(WindowID("w5")))[0], "w5");
    // A window the registry does not know is left out.
    changeState([](WorkspaceState& s) {
        s.insert(WindowID("w99"), std::nullopt, false, WorkspaceState::InsertPosition::back);
    });
    auto withStranger = ids(e.masterMenuContext(WindowID("w99")));
    EXPECT_EQ(withStranger.size(), 4u);
    EXPECT_EQ(std::count(withStranger.begin(), withStranger.end(), "w99"), 0);
}

// ------------------------------------------------------------------------------ window actions
TEST_F(MenuTest, TheActionMenuOfTheMasterGreysOutSwappingAndOpensOnTheSecondRow) {
    startWith(2);
    openActionsFor(0);
    ASSERT_TRUE(actionPanel().isVisible());
    EXPECT_TRUE(desktop.keyInterest().overlayKeys);
    const auto& rows = actions().rows();
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows[0].id, "swapWithMaster");
    EXPECT_FALSE(rows[0].isEnabled);
    EXPECT_EQ(actions().selection(), 1);
    const auto& content = menuOf(actionPanel());
    EXPECT_EQ(content.look, MenuLook::windowActions);
    EXPECT_EQ(content.title, "One");
    EXPECT_EQ(content.minimumWidth, 240);
    EXPECT_EQ(content.maximumWidth, 0);
    // "Anordnen" shows a chevron and no shortcut; closing is red with a divider above.
    EXPECT_TRUE(content.rows[6].isSubmenu);
    EXPECT_FALSE(content.rows[6].trailing.has_value());
    EXPECT_TRUE(content.rows[9].isDestructive);
    EXPECT_TRUE(content.rows[9].separatorBefore);
    // Hung under the button, not clamped, and handed to the watcher.
    const Rect natural = OverlayGeometry::naturalRect({154, 108, 14, 14}, actions().contentSize());
    EXPECT_EQ(actionPanel().frame(), natural);
    EXPECT_EQ(watcherFrame(), std::optional<Rect>(natural));
    EXPECT_EQ(linesOf("windows").front(), "yellow button hover: Editor \u2014 showing overlay");

    // An untitled window shows its application's name; a swap is possible off the master.
    openActionsFor(1);
    EXPECT_TRUE(actions().rows()[0].isEnabled);
    EXPECT_EQ(actions().selection(), 0);
}

TEST_F(MenuTest, TheArrangePageSkipsWhatCannotBeDoneAndEscapeWalksBack) {
    startWith(2);
    openActionsFor(1);
    // Up from the first row wraps to "Fenster schließen"; then back down to "Anordnen".
    for (int i = 0; i < 6; ++i) key(kDown);
    ASSERT_EQ(actions().rows()[static_cast<std::size_t>(actions().selection())].id, "arrange");
    EXPECT_TRUE(key(kReturn));
    ASSERT_EQ(actions().page(), WindowActionOverlay::Page::arrange);
    EXPECT_EQ(menuOf(actionPanel()).title, "Anordnen");
    const auto& rows = actions().rows();
    ASSERT_EQ(rows.size(), ArrangeMenu::items().size() + 1);
    EXPECT_EQ(rows.back().title, "Zur\u00fcck");
    EXPECT_EQ(rows.back().shortcut, std::optional<std::string>("Esc"));
    std::vector<std::string> dividedBefore;
    std::vector<std::string> disabled;
    for (const auto& r : rows) {
        if (r.separatorBefore) dividedBefore.push_back(r.id);
        if (!r.isEnabled) disabled.push_back(r.id);
    }
    EXPECT_EQ(dividedBefore.size(), 6u);
    // One screen, nothing to restore.
    EXPECT_EQ(disabled, (std::vector<std::string>{"display.next", "display.previous", "restore"}));
    // Down from the row before the display rows jumps over them.
    std::size_t beforeDisplays = 0;
    while (rows[beforeDisplays + 1].id != "display.next") ++beforeDisplays;
    while (static_cast<std::size_t>(actions().selection()) != beforeDisplays) key(kDown);
    key(kDown);
    EXPECT_EQ(static_cast<std::size_t>(actions().selection()), beforeDisplays + 3);
    EXPECT_EQ(watcherFrame(), actions().frameInAX());

    // Escape returns to the root with "Anordnen" selected; a second one closes the menu.
    EXPECT_TRUE(key(kEscape));
    EXPECT_EQ(actions().page(), WindowActionOverlay::Page::root);
    EXPECT_EQ(actions().rows()[static_cast<std::size_t>(actions().selection())].id, "arrange");
    EXPECT_TRUE(key(kEscape));
    EXPECT_FALSE(actionPanel().isVisible());
    EXPECT_EQ(watcherFrame(), std::nullopt);
    EXPECT_FALSE(desktop.keyInterest().overlayKeys);
    EXPECT_FALSE(key(kEscape));
}

TEST_F(MenuTest, ReturnOnADisabledRowIsSwallowedAndAChoiceFocusesThenRunsTheCommand) {
    auto& e = startWith(2);
    openActionsFor(0);
    actions().moveSelection(-1);  // from the second row, over the disabled first, to the last
    EXPECT_EQ(actions().rows()[static_cast<std::size_t>(actions().selection())].id, "closeWindow");
    e.actionOverlay().switchPage(WindowActionOverlay::Page::root, std::string("swapWithMaster"));
    EXPECT_EQ(actions().selection(), 0);  // selected by name even though disabled
    EXPECT_TRUE(key(kReturn));
    EXPECT_TRUE(actionPanel().isVisible());
    EXPECT_TRUE(recordsOf(WindowOperation::Kind::command).empty());

    openActionsFor(1);
    changeState([](WorkspaceState& s) { s.focus(WindowID("w1")); });
    while (actions().rows()[static_cast<std::size_t>(actions().selection())].id != "toggleFloating") key(kDown);
    EXPECT_TRUE(key(kReturn));
    EXPECT_FALSE(actionPanel().isVisible());
    EXPECT_TRUE(model().floating.contains(WindowID("w2")));
    auto commands = recordsOf(WindowOperation::Kind::command);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(idsOf(commands[0]), (std::vector<WindowID>{"w2"}));  // focused before it ran
    EXPECT_EQ(commands[0].source, OperationSource::windowActions);
}

TEST_F(MenuTest, HoverOverAnUnmanagedWindowOpensNothing) {
    auto& e = startWith(1);
    auto stranger = desktop.addWindow(desktop.addApplication("Other"), SimWindowSpec::at({10, 10, 300, 200}, "x"));
    e.presentActionOverlay({64, 18, 14, 14}, stranger);
    EXPECT_FALSE(actionPanel().isVisible());
    EXPECT_EQ(linesOf("windows"), (std::vector<std::string>{"yellow button hover on an unmanaged window \u2014 no overlay"}));
}

TEST_F(MenuTest, TheCommandOpensTheMenuUnderAStandInButtonOfTheFocusedWindow) {
    auto& e = startWith(2);
    changeState([](WorkspaceState& s) { s.focus(WindowID("w2")); });
    const Rect frame = e.currentFrames().at(WindowID("w2"));
    e.perform(Command::showWindowActions(), OperationSource::keyboard);
    ASSERT_TRUE(actionPanel().isVisible());
    EXPECT_EQ(actions().buttonFrame, (Rect{frame.minX() + 54, frame.minY() + 8, 14, 14}));
    EXPECT_EQ(actionPanel().frame(), OverlayGeometry::naturalRect(actions().buttonFrame, actions().contentSize()));
    EXPECT_EQ(watcherFrame(), actions().frameInAX());
}

TEST_F(MenuTest, TheMenuGrowsOverTheSystemPopoverAtItsButton) {
    auto& e = startWith(2);
    openActionsFor(1);
    const Rect natural = *actions().frameInAX();
    const Rect popover{150, 130, 300, 120};
    desktop.addOnScreenWindow(OnScreenWindow{9001, 77, std::string(SystemTilingPopover::ownerName), "", popover, 0});
    e.actionOverlay().coverSystemPopoverIfNeeded();
    const Rect covering = natural.unionWith(popover).insetBy(-2, -2);
    EXPECT_EQ(actions().frameInAX(), std::optional<Rect>(covering));
    EXPECT_EQ(actionPanel().frame(), covering);
}

// The window-action menu opens whole on the display of its window wherever the window is,
// on both of its pages, as the master menu does: the screens of a laptop and a desktop
// (their panels at the bottom), windows in each corner and at the bottom edge.
TEST_F(MenuTest, TheActionMenuStaysInsideTheUsableAreaOfItsWindowsDisplay) {
    // (A managed window is at least 120 × 90.)
    const auto screen = [](Rect frame, double bottomPanel) {
        Screen s = SimDesktop::screen(frame, "Bildschirm");
        s.visibleFrame.height -= bottomPanel;
        return s;
    };
    const Screen fullHD = screen({0, 0, 1920, 1080}, 28);
    const Screen laptop = screen({0, 0, 1366, 768}, 28);
    const Screen laptopRight = screen({1920, 0, 1366, 768}, 28);
    struct Case {
        const char* what;
        std::vector<Screen> screens;
        Rect window;
        bool natural;  // the menu fits where it hangs below the button
    };
    const std::vector<Case> cases{
        {"top left", {fullHD}, {100, 100, 800, 600}, true},
        {"lower half", {fullHD}, {600, 911, 800, 130}, false},
        {"laptop, middle", {laptop}, {300, 400, 600, 300}, false},
        {"laptop, on the bottom edge", {laptop}, {200, 650, 500, 90}, false},
        {"laptop, bottom right corner", {laptop}, {1226, 620, 140, 120}, false},
        {"second display, bottom", {fullHD, laptopRight}, {2000, 650, 700, 90}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine.reset();
        desktop.setScreens(c.screens, false);
        std::string text = masterLayoutConfig() + "\nwindowrule = float, Viewer\n";
        ASSERT_TRUE(fileio::writeFileAtomically(configDirectory / "mosaro.conf", text).has_value());
        const auto viewer = desktop.addApplication("Viewer");
        const auto element = open(viewer, c.window, "Bild");
        auto& e = startEngine();
        const WindowID id = idOf(element);
        changeState([&](WorkspaceState& s) { s.focus(id); });
        ASSERT_EQ(windowOf(element)->frameOrZero(), c.window);  // it floats where it was put

        e.perform(Command::showWindowActions(), OperationSource::keyboard);
        ASSERT_TRUE(actionPanel().isVisible());
        const Rect button = actions().buttonFrame;
        EXPECT_TRUE(c.window.contains(button.origin()));
        const Rect area = c.screens.back().visibleFrame;  // the window's display
        const auto inside = [&](const Rect& menu) {
            EXPECT_GE(menu.minX(), area.minX() + 8) << menu;
            EXPECT_GE(menu.minY(), area.minY() + 8) << menu;
            EXPECT_LE(menu.maxX(), area.maxX() - 8) << menu;
            EXPECT_LE(menu.maxY(), area.maxY() - 8) << menu;
        };
        inside(actionPanel().frame());
        EXPECT_EQ(actionPanel().frame() == OverlayGeometry::naturalRect(button, actions().contentSize()), c.natural);
        EXPECT_EQ(watcherFrame(), std::optional<Rect>(actionPanel().frame()));

        // The taller arrange page is placed by the same rule.
        actions().switchPage(WindowActionOverlay::Page::arrange, std::nullopt);
        inside(actionPanel().frame());
        actions().hide();
        desktop.closeWindow(element);
    }
}

// A chord another program holds (the window manager's own bindings) is marked in the menu
// as the key-binding views mark it, on both pages; the other shortcuts are not.
TEST_F(MenuTest, AShortcutWhoseChordAnotherProgramHoldsIsMarked) {
    auto& e = startWith(2, "\nbind = SUPER SHIFT, C, centerwindow\n");
    const auto floating = WindowActionShortcuts::binding(WindowAction::toggleFloating, *e.bindings);
    ASSERT_TRUE(floating);
    std::optional<ResolvedBinding> arranged;
    for (const auto& b : e.bindings->bindings())
        if (b.command == Command::centerWindow()) arranged = b;
    ASSERT_TRUE(arranged);
    desktop.holdChordElsewhere(floating->modifiers, floating->keyCode);
    desktop.holdChordElsewhere(arranged->modifiers, arranged->keyCode);
    ASSERT_EQ(e.unavailableChords->size(), 2u);

    openActionsFor(1);
    const auto marked = [&] {
        std::vector<std::string> ids;
        const auto& content = menuOf(actionPanel());
        for (std::size_t i = 0; i < actions().rows().size(); ++i) {
            const auto& row = actions().rows()[i];
            EXPECT_EQ(content.rows[i].trailingUnavailable, row.shortcutUnavailable) << row.id;
            if (row.shortcutUnavailable) {
                EXPECT_TRUE(row.shortcut.has_value()) << row.id;
                ids.push_back(row.id);
            }
        }
        return ids;
    };
    EXPECT_EQ(marked(), std::vector<std::string>{"toggleFloating"});
    while (actions().rows()[static_cast<std::size_t>(actions().selection())].id != "arrange") key(kDown);
    key(kReturn);
    ASSERT_EQ(actions().page(), WindowActionOverlay::Page::arrange);
    const auto ids = marked();
    ASSERT_EQ(ids.size(), 1u);
    const auto items = ArrangeMenu::items();
    const auto item = std::find_if(items.begin(), items.end(), [&](const auto& i) { return i.command() == arranged->command; });
    ASSERT_NE(item, items.end());
    EXPECT_EQ(ids.front(), item->id());

    // Let go by the other program: nothing is marked at the next opening.
    desktop.releaseChordElsewhere(floating->modifiers, floating->keyCode);
    desktop.releaseChordElsewhere(arranged->modifiers, arranged->keyCode);
    actions().hide();
    openActionsFor(1);
    EXPECT_TRUE(marked().empty());
}
