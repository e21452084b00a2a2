#include <gtest/gtest.h>

#include "core/display/ParkingSpot.hpp"
#include "diagnostics/ApplicationInventory.hpp"
#include "diagnostics/DiagnosticsFixture.hpp"

namespace mosaro {
namespace {

using platform::ActivationPolicy;
using platform::sim::SimDesktop;
using platform::sim::SimWindowSpec;
using Reason = UnmanagedApplication::Reason;

class WindowInventoryTest : public testing::DiagnosticsFixture {
protected:
    WindowInventoryTest() {
        // Two screens side by side; the first loses 25 points at the top to a panel.
        desktop.setScreens({SimDesktop::screen({0, 0, 1000, 800}, "Links", 0, 25),
                            SimDesktop::screen({1000, 0, 1000, 800}, "Rechts")});
        makeEngine();
    }
};

TEST_F(WindowInventoryTest, EntriesCarryTheLiveFactsAndTheEnginesView) {
    const pid_t zed = desktop.addApplication("Zed");
    const pid_t alpha = desktop.addApplication("alpha");
    desktop.addWindow(zed, SimWindowSpec::at({10, 30, 500, 400}, "Haupt"));          // w1: left screen
    desktop.addWindow(zed, SimWindowSpec::at({900, 100, 400, 300}, "Breit"));        // w2: straddles both
    desktop.addWindow(alpha, SimWindowSpec::at({1200, 100, 400, 300}, "Notizen"));   // w3: right screen
    auto hidden = desktop.addWindow(alpha, SimWindowSpec::at({5000, 5000, 400, 300}, "Weg"));  // w4: off every screen
    refreshRegistry();
    desktop.setAttributesReadable(hidden, false);  // now neither title nor frame can be read

    WorkspaceState state = stateWith({"w1", "w2", "w3"});
    state.insert("w4", 2, false, WorkspaceState::InsertPosition::back);
    state.floating.insert("w3");
    state.focused = WindowID("w2");
    state.newestWindow = WindowID("w3");
    engine->state.set(state);
    setConfig([](MosaroConfig& c) { c.general.layout = LayoutKind::master; });

    const auto entries = ApplicationInventory::windowInventory(*engine);
    ASSERT_EQ(entries.size(), 4u);
    // Plain order of application names: "Zed" before "alpha"; within alpha "" before "Notizen".
    EXPECT_EQ(entries[0].id, WindowID("w2"));  // Zed · Breit
    EXPECT_EQ(entries[1].id, WindowID("w1"));  // Zed · Haupt
    EXPECT_EQ(entries[2].id, WindowID("w4"));  // alpha · (unreadable)
    EXPECT_EQ(entries[3].id, WindowID("w3"));  // alpha · Notizen

    const WindowInventoryEntry& master = entries[1];
    EXPECT_EQ(master.application, "Zed");
    EXPECT_EQ(master.title, "Haupt");
    EXPECT_EQ(master.frame, (Rect{10, 30, 500, 400}));
    EXPECT_EQ(master.displayNumber, 1);
    EXPECT_EQ(master.workspace, 1);
    EXPECT_TRUE(master.isTiled && master.isMaster);
    EXPECT_FALSE(master.isFloating || master.isFocused || master.isNewest || master.isMinimized);
    EXPECT_EQ(master.processIdentifier, zed);

    EXPECT_EQ(entries[0].displayNumber, 1);  // the earlier screen, not the one holding most of it
    EXPECT_TRUE(entries[0].isFocused);
    EXPECT_FALSE(entries[0].isMaster);

    const WindowInventoryEntry& floating = entries[3];
    EXPECT_EQ(floating.displayNumber, 2);
    EXPECT_TRUE(floating.isFloating && floating.isNewest);
    EXPECT_FALSE(floating.isTiled);

    const WindowInventoryEntry& unreadable = entries[2];
    EXPECT_EQ(unreadable.title, "");
    EXPECT_EQ(unreadable.frame, Rect{});
    EXPECT_EQ(unreadable.displayNumber, std::nullopt);
    EXPECT_EQ(unreadable.workspace, 2);
    EXPECT_FALSE(unreadable.isTiled);  // not on the active workspace
}

TEST_F(WindowInventoryTest, OnlyTheDefaultLayoutNamesAMaster) {
    const pid_t app = desktop.addApplication("App");
    desktop.addWindow(app, SimWindowSpec::at({10, 30, 500, 400}, "a"));
    refreshRegistry();
    engine->state.set(stateWith({"w1"}));
    setConfig([](MosaroConfig& c) {
        c.general.layout = LayoutKind::dwindle;
        c.displayLayouts["links"] = LayoutKind::master;
    });
    EXPECT_FALSE(ApplicationInventory::windowInventory(*engine).at(0).isMaster);
}

TEST_F(WindowInventoryTest, EqualApplicationAndTitleKeepRegistryOrder) {
    const pid_t app = desktop.addApplication("Term");
    for (int i = 0; i < 10; ++i) desktop.addWindow(app, SimWindowSpec::at({10, 30, 500, 400}, "shell"));
    refreshRegistry();
    const auto entries = ApplicationInventory::windowInventory(*engine);
    ASSERT_EQ(entries.size(), 10u);
    EXPECT_EQ(entries[0].id, WindowID("w1"));
    EXPECT_EQ(entries[1].id, WindowID("w10"));  // w10 sorts before w2
    EXPECT_EQ(entries[2].id, WindowID("w2"));
}

// The windows of another workspace, as the engine hid them: a desktop that keeps every window
// on screen (X11's window managers) minimizes each one in place of moving it off screen, and
// such a window answers the spot it was sent to. It is listed minimized where it was last
// shown; a window a desktop really moved off screen is listed where it is.
class HiddenWindowInventoryTest : public WindowInventoryTest, public ::testing::WithParamInterface<bool> {};

TEST_P(HiddenWindowInventoryTest, AWindowOfAnotherWorkspaceIsListedAsTheDesktopHidIt) {
    const bool desktopMinimizes = GetParam();
    desktop.setHidesParkedWindows(desktopMinimizes);
    const pid_t app = desktop.addApplication("Editor");
    const auto left = desktop.addWindow(app, SimWindowSpec::at({10, 30, 500, 400}, "links"));
    const auto right = desktop.addWindow(app, SimWindowSpec::at({1100, 30, 500, 400}, "rechts"));
    engine->start();
    const Rect tiles[] = {desktop.frameOf(left), desktop.frameOf(right)};
    ASSERT_LT(tiles[0].maxX(), 1000);
    ASSERT_GE(tiles[1].x, 1000);

    engine->perform(Command::workspace(WorkspaceTarget::index(2)), OperationSource::keyboard);
    ASSERT_EQ(engine->state->activeWorkspace, 2);
    const auto entries = ApplicationInventory::windowInventory(*engine);
    ASSERT_EQ(entries.size(), 2u);
    const std::vector<Rect> screens{{0, 0, 1000, 800}, {1000, 0, 1000, 800}};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const WindowInventoryEntry& entry = entries[i];  // "links" before "rechts"
        EXPECT_EQ(entry.workspace, 1) << i;
        EXPECT_FALSE(entry.isTiled) << i;
        if (desktopMinimizes) {
            EXPECT_TRUE(entry.isMinimized) << i;
            EXPECT_EQ(entry.frame, tiles[i]) << i;
            EXPECT_EQ(entry.displayNumber, static_cast<std::int64_t>(i) + 1) << i;
        } else {
            EXPECT_FALSE(entry.isMinimized) << i;
            EXPECT_EQ(entry.frame, Rect::make(ParkingSpot::origin(screens), tiles[i].size())) << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, HiddenWindowInventoryTest, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "MinimizesWhatIsSentOffScreen" : "MovesItOffScreen");
});

class UnmanagedTest : public testing::DiagnosticsFixture {
protected:
    UnmanagedTest() { makeEngine(); }

    static SimWindowSpec spec(std::string role, std::string subrole, Size size = {800, 600}) {
        SimWindowSpec s;
        s.role = std::move(role);
        s.subrole = std::move(subrole);
        s.frame = Rect{100, 100, size.width, size.height};
        return s;
    }
    std::vector<std::pair<std::string, std::string>> reasons(ProbeBudget budget = {}) {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& a : ApplicationInventory::unmanagedApplications(*engine, budget)) out.emplace_back(a.name, a.reason.text());
        return out;
    }
};

TEST_F(UnmanagedTest, EachApplicationGetsTheFirstReasonThatHolds) {
    desktop.setOwnActivationPolicy(ActivationPolicy::regular);
    const pid_t editor = desktop.addApplication("Editor");
    desktop.addWindow(editor);  // managed: not listed
    const pid_t safari = desktop.addApplication("Safari");
    desktop.addWindow(safari);  // managed, but ignore_apps names it
    desktop.addApplication("Terminal");  // an ignore rule "term" matches, whatever the case
    desktop.addApplication("Notes");     // in ignore_apps and under a rule: ignore_apps wins
    desktop.addApplication("Leer");
    const pid_t panel = desktop.addApplication("Panel");
    desktop.addWindow(panel, spec("AXWindow", "AXDialog"));
    const pid_t mixed = desktop.addApplication("Mixed");
    desktop.addWindow(mixed, spec("AXButton", ""));                      // not a window: remembered
    desktop.addWindow(mixed, spec("AXWindow", "AXStandardWindow", {100, 50}));  // too small: decides
    const pid_t buttons = desktop.addApplication("Knopf");
    desktop.addWindow(buttons, spec("AXButton", ""));
    const pid_t stuck = desktop.addApplication("Hängt");
    desktop.setWindowListReadable(stuck, false);
    desktop.addApplication("Menüleiste", ActivationPolicy::accessory);
    desktop.addNamelessApplication();
    refreshRegistry();
    const pid_t late = desktop.addApplication("Neu");
    desktop.addWindow(late);  // could be tiled but the registry has not seen it yet

    setConfig([](MosaroConfig& c) {
        c.general.ignoredApps = {"Safari", "Notes", "editor"};  // "editor" does not name "Editor"
        c.rules = {{MosaroConfig::WindowRule::Action::ignore, "TERM", std::nullopt},
                   {MosaroConfig::WindowRule::Action::ignore, "note", std::nullopt},
                   {MosaroConfig::WindowRule::Action::float_, "Leer", std::nullopt},
                   {MosaroConfig::WindowRule::Action::ignore, "", std::nullopt}};  // names nothing
    });

    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Hängt", "antwortet nicht rechtzeitig"},
        {"Knopf", "Fenster nicht kachelbar: keine Fensterrolle (AXWindow)"},
        {"Leer", "kein Fenster geöffnet"},
        {"Mixed", "Fenster nicht kachelbar: kleiner als 120×90"},
        {"Mosaro", "Mosaro selbst"},
        {"Neu", "kein Fenster geöffnet"},
        {"Notes", "steht in ignore_apps"},
        {"Panel", "Fenster nicht kachelbar: Unterrolle wird nicht gekachelt"},
        {"Safari", "steht in ignore_apps"},
        {"Terminal", "windowrule = ignore"},
    };
    EXPECT_EQ(reasons(), expected);
}

TEST_F(UnmanagedTest, NamesSortInPlainOrderAndAnAccessorySelfIsLeftOut) {
    desktop.addApplication("alpha");
    desktop.addApplication("Zed");
    desktop.addApplication("Zed");
    const auto apps = ApplicationInventory::unmanagedApplications(*engine);
    ASSERT_EQ(apps.size(), 3u);
    EXPECT_EQ(apps[0].name, "Zed");
    EXPECT_EQ(apps[1].name, "Zed");
    EXPECT_LT(apps[0].id, apps[1].id);  // equal names keep the system's order
    EXPECT_EQ(apps[2].name, "alpha");
}

TEST_F(UnmanagedTest, TheProbeStopsAtItsBudgets) {
    // Each call to a slow application takes the time set here on the platform clock.
    const pid_t slow = desktop.addApplication("A langsam");
    desktop.addWindow(slow, spec("AXButton", ""));
    desktop.addWindow(slow, spec("AXWindow", "AXDialog"));
    desktop.setResponseDelay(slow, platform::Duration(0.6));
    const pid_t slower = desktop.addApplication("B träge");
    desktop.addWindow(slower, spec("AXWindow", "AXDialog"));
    desktop.setResponseDelay(slower, platform::Duration(1.5));
    const pid_t fine = desktop.addApplication("C flink");
    desktop.addWindow(fine, spec("AXWindow", "AXDialog"));
    const pid_t quick = desktop.addApplication("D schnell");
    desktop.addWindow(quick, spec("AXWindow", "AXDialog"));
    desktop.setResponseDelay(quick, platform::Duration(0.1));

    const platform::MonotonicTime start = clock.now();
    const std::vector<std::pair<std::string, std::string>> expected = {
        // The window list took longer than the application's 0.5 s: its windows are not read.
        {"A langsam", "antwortet nicht rechtzeitig"},
        // 0.6 s + 1.5 s used up the 2 s of the capture during this call.
        {"B träge", "antwortet nicht rechtzeitig"},
        {"C flink", "nicht geprüft (Zeitlimit der Aufnahme erreicht)"},
        {"D schnell", "nicht geprüft (Zeitlimit der Aufnahme erreicht)"},
    };
    EXPECT_EQ(reasons(ProbeBudget{platform::Duration(0.5), platform::Duration(2.0)}), expected);
    // Two calls were made, none after the deadline.
    EXPECT_DOUBLE_EQ((clock.now() - start).count(), 2.1);

    // With time to spare every application is decided.
    EXPECT_EQ(reasons(ProbeBudget{platform::Duration(10), platform::Duration(60)}).front().second,
              "Fenster nicht kachelbar: Unterrolle wird nicht gekachelt");
}

}  // namespace
}  // namespace mosaro
