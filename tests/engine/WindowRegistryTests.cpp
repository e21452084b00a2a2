/*
 * Tests WindowRegistry against the simulated desktop alone: refresh() compares the desktop's
 * windows with the registered ones and returns a delta of added windows and removed identifiers.
 * Identifiers are "w" followed by a counter that only qualifying windows advance and that a closed
 * or forgotten window does not give back. Filters reject windows and applications that do not
 * qualify; registered windows survive failed list reads and lost permission, and ignore() and
 * forget() differ in whether a window can be found again. The last tests check the focus lookup,
 * the position-size-position frame write and the fallbacks for unreadable attributes.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "EngineFixture.hpp"

using namespace mosaro;
using namespace mosaro::platform;
using namespace mosaro::platform::sim;
using mosaro::testing::EngineFixture;

namespace {

// Keeps the delta's order, which the tests check as discovery order.
std::vector<std::string> ids(const std::vector<AXWindowRef>& windows) {
    std::vector<std::string> out;
    for (const auto& w : windows) out.push_back(w->id().rawValue);
    return out;
}

// Sorts first, so checks on removed identifiers do not depend on their order.
std::vector<std::string> texts(std::vector<WindowID> list) {
    std::sort(list.begin(), list.end());
    std::vector<std::string> out;
    for (const auto& id : list) out.push_back(id.rawValue);
    return out;
}

SimWindowSpec tooSmall() {
    SimWindowSpec s;
    // A window 119 wide is rejected, while the default spec is registered.
    s.frame = {0, 0, 119, 400};  // narrower than 120
    return s;
}

}  // namespace

class WindowRegistryTest : public EngineFixture {
protected:
    // A registry of its own over the fixture's desktop, separate from any engine.
    WindowRegistry registry{desktop};
};

TEST_F(WindowRegistryTest, IdentifiersFollowDiscoveryOrderAndRejectedCandidatesUseNoNumber) {
    auto editor = desktop.addApplication("Editor");
    auto term = desktop.addApplication("Terminal");
    desktop.addWindow(editor);
    // The too-small editor window is skipped without taking a number, so the terminal's window
    // becomes w2 and the next identifier is 3.
    desktop.addWindow(editor, tooSmall());
    desktop.addWindow(term);
    auto delta = registry.refresh();
    EXPECT_EQ(ids(delta.added), (std::vector<std::string>{"w1", "w2"}));
    EXPECT_EQ(registry.nextIdentifier(), 3);
    EXPECT_EQ(registry["w2"]->applicationName(), "Terminal");
    // The delta is logged as two added, none removed, and the total count.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"windows: registry delta: +2 \u22120, total 2"}));
}

TEST_F(WindowRegistryTest, WindowsThatNeverQualifyAreNotRegistered) {
    struct Case {
        const char* name;
        SimWindowSpec spec;
    };
    std::vector<Case> cases;
    auto make = [](auto change) {
        SimWindowSpec s;
        change(s);
        return s;
    };
    cases.push_back({"dialog", make([](SimWindowSpec& s) { s.subrole = roles::dialog; })});
    cases.push_back({"not a window", make([](SimWindowSpec& s) { s.role = "AXSheet"; })});
    cases.push_back({"fullscreen", make([](SimWindowSpec& s) { s.isFullscreen = true; })});
    cases.push_back({"modal", make([](SimWindowSpec& s) { s.isModal = true; })});
    cases.push_back({"fixed size", make([](SimWindowSpec& s) { s.isSizeSettable = false; })});
    cases.push_back({"fixed position", make([](SimWindowSpec& s) { s.isPositionSettable = false; })});
    // 89 tall is rejected like the too-narrow window.
    cases.push_back({"short", make([](SimWindowSpec& s) { s.frame.height = 89; })});
    auto app = desktop.addApplication("Mixed");
    for (auto& c : cases) desktop.addWindow(app, c.spec);
    EXPECT_TRUE(registry.refresh().added.empty());
    // No rejected window takes a number, so the counter is still 1.
    EXPECT_EQ(registry.nextIdentifier(), 1);
}

TEST_F(WindowRegistryTest, SkipsOwnIgnoredNamelessAndNonRegularApplications) {
    desktop.addWindow(desktop.addApplication("Helper", ActivationPolicy::accessory));
    desktop.addWindow(desktop.addNamelessApplication());
    desktop.addWindow(desktop.addApplication("System Settings"));
    // The ignore list matches names exactly, so only the lowercase name gets through; the
    // accessory and nameless applications are skipped too.
    desktop.addWindow(desktop.addApplication("system settings"));  // exact, case-sensitive match
    registry.setIgnoredApplications({"System Settings"});
    auto delta = registry.refresh();
    ASSERT_EQ(delta.added.size(), 1u);
    EXPECT_EQ(delta.added[0]->applicationName(), "system settings");
}

TEST_F(WindowRegistryTest, ClosedWindowKeepsItsNumberRetiredAndKnownElementsKeepTheirIdentifier) {
    auto app = desktop.addApplication("Editor");
    auto a = desktop.addWindow(app);
    auto b = desktop.addWindow(app);
    registry.refresh();
    desktop.closeWindow(a);
    desktop.addWindow(app);
    auto delta = registry.refresh();
    // The new window gets w3, not w1: a closed window's number is retired.
    EXPECT_EQ(ids(delta.added), (std::vector<std::string>{"w3"}));
    EXPECT_EQ(texts(delta.removed), (std::vector<std::string>{"w1"}));
    // b is matched by its element and keeps w2.
    EXPECT_EQ(registry.window(b)->id(), WindowID("w2"));
    EXPECT_TRUE(registry.refresh().added.empty());
}

TEST_F(WindowRegistryTest, AllIsInPlainTextOrder) {
    auto app = desktop.addApplication("Many");
    for (int i = 0; i < 11; ++i) desktop.addWindow(app);
    registry.refresh();
    std::vector<std::string> order;
    for (const auto& w : registry.all()) order.push_back(w->id().rawValue);
    // Sorted as text, so w10 and w11 come before w2.
    EXPECT_EQ(order, (std::vector<std::string>{"w1", "w10", "w11", "w2", "w3", "w4", "w5", "w6", "w7", "w8", "w9"}));
}

TEST_F(WindowRegistryTest, ApplicationAddedToIgnoreListLosesItsWindows) {
    desktop.addWindow(desktop.addApplication("Safari"));
    registry.refresh();
    registry.setIgnoredApplications({"Safari"});
    // Adding an application to the ignore list removes its registered windows at the next refresh.
    EXPECT_EQ(texts(registry.refresh().removed), (std::vector<std::string>{"w1"}));
}

// A transient failure must not cost the user the workspace arrangement of an application's
// windows: they keep their identifiers until the application answers again.
TEST_F(WindowRegistryTest, UnreadableWindowListKeepsTheApplicationsWindows) {
    auto slow = desktop.addApplication("Slow");
    auto other = desktop.addApplication("Other");
    desktop.addWindow(slow);
    desktop.addWindow(slow);
    auto o = desktop.addWindow(other);
    registry.refresh();
    // Slow's list now fails to read while Other's window closes, so only w3 is removed.
    desktop.setWindowListReadable(slow, false);
    desktop.closeWindow(o);
    auto delta = registry.refresh();
    EXPECT_EQ(texts(delta.removed), (std::vector<std::string>{"w3"}));
    EXPECT_TRUE(registry.contains("w1"));
    EXPECT_TRUE(registry.contains("w2"));
    desktop.setWindowListReadable(slow, true);
    delta = registry.refresh();
    // Once the list reads again, the same windows are matched and there is no delta.
    EXPECT_TRUE(delta.added.empty());
    EXPECT_TRUE(delta.removed.empty());
}

TEST_F(WindowRegistryTest, ApplicationThatQuitLosesItsWindowsAtOnce) {
    auto app = desktop.addApplication("Gone");
    desktop.addWindow(app);
    registry.refresh();
    desktop.terminateApplication(app);
    // A terminated application's windows are removed at the first refresh after it quits.
    EXPECT_EQ(texts(registry.refresh().removed), (std::vector<std::string>{"w1"}));
}

TEST_F(WindowRegistryTest, IgnoredWindowIsNotFoundAgainWhileItExists) {
    auto app = desktop.addApplication("Palette");
    auto w = desktop.addWindow(app);
    registry.refresh();
    // The window is not registered again while it exists, and no new number is used.
    registry.ignore("w1");
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(registry.refresh().added.empty());
    EXPECT_EQ(registry.nextIdentifier(), 2);
    // Once it is gone its element may be reused by a new window of the backend; a new
    // window is registered normally.
    desktop.closeWindow(w);
    registry.refresh();
    desktop.addWindow(app);
    // After the ignored window closes, a new window of the same application is registered as w2.
    EXPECT_EQ(ids(registry.refresh().added), (std::vector<std::string>{"w2"}));
}

TEST_F(WindowRegistryTest, ForgottenWindowIsFoundAgainAsNew) {
    desktop.addWindow(desktop.addApplication("Editor"));
    registry.refresh();
    registry.forget("w1");
    // forget drops the window, so the next refresh finds it again as a new window with a new
    // number.
    EXPECT_EQ(ids(registry.refresh().added), (std::vector<std::string>{"w2"}));
}

TEST_F(WindowRegistryTest, ReportsNothingWithoutPermissionAndKeepsItsWindows) {
    desktop.addWindow(desktop.addApplication("Editor"));
    registry.refresh();
    desktop.setTrusted(false);
    // Without trust, refresh reports no change and keeps the registered window.
    auto delta = registry.refresh();
    EXPECT_TRUE(delta.added.empty());
    EXPECT_TRUE(delta.removed.empty());
    EXPECT_EQ(registry.count(), 1u);
}

TEST_F(WindowRegistryTest, FocusedWindowIsTheFrontmostApplicationsRegisteredFocus) {
    auto app = desktop.addApplication("Editor");
    desktop.addWindow(app);
    auto second = desktop.addWindow(app);
    // Before any refresh no window is registered, so there is no focused window.
    EXPECT_EQ(registry.focusedWindow(), nullptr);
    registry.refresh();
    desktop.setFrontmost(app, second);
    ASSERT_NE(registry.focusedWindow(), nullptr);
    EXPECT_EQ(registry.focusedWindow()->id(), WindowID("w2"));
}

TEST_F(WindowRegistryTest, SetFrameWritesPositionSizePositionAndStillMovesWhenSizeIsRefused) {
    auto app = desktop.addApplication("Fixed");
    SimWindowSpec spec;
    spec.frame = {0, 0, 500, 400};
    spec.fixedSize = Size{500, 400};
    auto w = desktop.addWindow(app, spec);
    registry.refresh();
    // Asks for 900 by 700 while the size is fixed at 500 by 400: the size write is refused, but
    // the position is still written twice, leaving 30,40,500,400.
    registry["w1"]->setFrame({30, 40, 900, 700});
    EXPECT_EQ(desktop.writeKinds(w), "position,size,position");
    EXPECT_EQ(desktop.frameOf(w), (Rect{30, 40, 500, 400}));
}

TEST_F(WindowRegistryTest, CloseWithoutCloseButtonFailsAndChangesNothing) {
    auto app = desktop.addApplication("Kiosk");
    SimWindowSpec spec;
    spec.hasCloseButton = false;
    auto w = desktop.addWindow(app, spec);
    registry.refresh();
    // Without a close button, close() fails and the window still exists.
    EXPECT_FALSE(registry["w1"]->close());
    EXPECT_TRUE(desktop.exists(w));
}

TEST_F(WindowRegistryTest, UnreadableAttributesGiveTheirFallbacks) {
    auto app = desktop.addApplication("Editor");
    auto w = desktop.addWindow(app);
    registry.refresh();
    desktop.setAttributesReadable(w, false);
    auto window = registry["w1"];
    // Fallbacks: an empty title, no position, not minimized and a zero frame.
    EXPECT_EQ(window->title(), "");
    EXPECT_FALSE(window->position().has_value());
    EXPECT_FALSE(window->isMinimized());
    EXPECT_EQ(window->frameOrZero(), (Rect{0, 0, 0, 0}));
}
