// Nothing left where the user cannot reach it: windows the window manager keeps larger than
// their tiles, a monitor that goes with floating windows and a ring on it, the status right
// after a move between displays, and a focus ring that no key release will take down.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LayoutTestAccess.hpp"

using namespace mosaro;
using namespace mosaro::platform;
using namespace mosaro::platform::sim;

class KeptOnScreenTest : public mosaro::testing::WindowFlowFixture {
protected:
    static constexpr Rect left{0, 0, 1280, 800};
    static constexpr Rect right{1280, 0, 1280, 800};

    void twoMonitors() {
        desktop.setScreens({SimDesktop::screen(left, "Links"), SimDesktop::screen(right, "Rechts")}, false);
    }
    std::optional<StatusSnapshot::Window> statusOf(const WindowID& id) const {
        for (const auto& w : engine->lastPublishedStatus()->windows)
            if (w.id == id.rawValue) return w;
        return std::nullopt;
    }
};

TEST_F(KeptOnScreenTest, WindowsKeptLargerThanTheirTilesStayInsideTheWorkArea) {
    // Thirty terminals that will not go below 120 × 90: deep dwindle tiles are far smaller.
    desktop.setScreens({SimDesktop::screen(left, "Bildschirm")}, false);
    const pid_t app = desktop.addApplication("XTerm");
    std::vector<ElementRef> windows;
    for (int i = 0; i < 30; ++i) {
        auto spec = SimWindowSpec::at({100, 100, 500, 300}, "xterm " + std::to_string(i));
        spec.minimumSize = Size{120, 90};
        windows.push_back(desktop.addWindow(app, spec));
    }
    auto& e = startEngine();
    ASSERT_EQ(e.currentFrames().size(), 30u);
    for (const LayoutKind kind : {LayoutKind::dwindle, LayoutKind::master, LayoutKind::centered, LayoutKind::grid}) {
        configure([&](MosaroConfig& c) { c.general.layout = kind; });
        relayout();
        for (const auto w : windows) {
            const Rect frame = desktop.frameOf(w);
            EXPECT_TRUE(left.contains(frame)) << configToken(kind) << ": " << frame;
            // What the status and the rings use is where the window is.
            EXPECT_EQ(e.currentFrames().at(idOf(w)), frame) << configToken(kind);
        }
    }

    // Scrolling lays the columns that are not shown beyond the edge on purpose: those stay
    // there; the shown ones are inside.
    configure([](MosaroConfig& c) { c.general.layout = LayoutKind::scrolling; });
    relayout();
    std::size_t inside = 0, beyond = 0;
    for (const auto w : windows) {
        const Rect frame = desktop.frameOf(w);
        if (left.contains(frame)) ++inside;
        else if (frame.minX() >= left.maxX() || frame.maxX() <= left.minX()) ++beyond;
    }
    EXPECT_GT(inside, 0u);
    EXPECT_GT(beyond, 0u);
    EXPECT_EQ(inside + beyond, windows.size());
}

TEST_F(KeptOnScreenTest, TheStatusTellsWhereAMovedWindowWentBeforeTheWindowManagerMovesIt) {
    twoMonitors();
    desktop.setMoveDelay(Duration(0.5));
    const pid_t app = desktop.addApplication("Editor");
    const auto a = open(app, {100, 100, 500, 400}, "A");
    open(app, {300, 200, 500, 400}, "B");
    auto& e = startEngine();
    configure([](MosaroConfig& c) { c.general.mcpServerEnabled = true; });
    clock.advance(Duration(1));
    const WindowID id = idOf(a);
    e.focus(id);

    e.perform(Command::moveToDisplay(false), OperationSource::remoteControl);
    ASSERT_TRUE(e.currentFrames().contains(id));
    ASSERT_TRUE(right.contains(e.currentFrames().at(id))) << e.currentFrames().at(id);
    auto entry = statusOf(id);
    ASSERT_TRUE(entry && entry->frame);
    EXPECT_EQ(entry->display, 1);
    EXPECT_EQ(entry->frame, StatusSnapshot::Frame::from(e.currentFrames().at(id)));
    EXPECT_NE(desktop.frameOf(a), e.currentFrames().at(id));  // not moved yet by the window manager

    // Back, then once more: every move is told.
    e.perform(Command::moveToDisplay(true), OperationSource::remoteControl);
    EXPECT_EQ(statusOf(id)->display, 0);
}

TEST_F(KeptOnScreenTest, AMonitorThatGoesTakesNoWindowAndNoRingWithIt) {
    // The monitor that remains has a panel at the top and a dock at its right edge: what is
    // brought onto it lands in the area they leave free.
    auto remaining = SimDesktop::screen(left, "Links");
    remaining.visibleFrame = Rect{0, 30, 1220, 770};
    desktop.setScreens({remaining, SimDesktop::screen(right, "Rechts")}, false);
    const pid_t app = desktop.addApplication("Editor");
    const auto tiled = open(app, {100, 100, 500, 400}, "Tiled");
    const auto away = open(app, {1900, 10, 400, 300}, "Away");      // wholly on the right, high up
    const auto across = open(app, {1100, 500, 400, 200}, "Across");  // on both
    const auto kept = open(app, {700, 100, 300, 300}, "Kept");      // on the left
    auto& e = startEngine();
    for (const auto w : {away, across, kept}) changeState([&](WorkspaceState& s) { s.toggleFloating(idOf(w)); });
    relayout();
    desktop.userMove(away, {1900, 10, 400, 300});
    desktop.userMove(across, {1100, 500, 400, 200});
    desktop.userMove(kept, {700, 100, 300, 300});
    clock.runDue();
    e.focus(idOf(tiled));
    desktop.changeFlags(eventflags::option);
    ASSERT_TRUE(e.isFocusRingVisible());

    desktop.setScreens({remaining});
    clock.advance(Duration(0.7));
    EXPECT_EQ(desktop.frameOf(away), (Rect{820, 30, 400, 300}));
    EXPECT_EQ(desktop.frameOf(across), (Rect{820, 500, 400, 200}));
    EXPECT_EQ(desktop.frameOf(kept), (Rect{700, 100, 300, 300}));
    EXPECT_TRUE(remaining.visibleFrame.contains(desktop.frameOf(tiled)));
    EXPECT_FALSE(e.isFocusRingVisible());
    EXPECT_FALSE(desktop.panels(PanelKind::ring).at(0)->isVisible());
    EXPECT_EQ(e.currentFrames().at(idOf(away)), desktop.frameOf(away));
}

TEST_F(KeptOnScreenTest, ARingNoKeyReleaseWillTakeDownGoesWithinASecond) {
    const pid_t app = desktop.addApplication("Editor");
    open(app, {100, 100, 500, 400}, "A");
    open(app, {700, 100, 500, 400}, "B");
    auto& e = startEngine();
    auto& ring = *desktop.panels(PanelKind::ring).at(0);
    e.focus(WindowID("w1"));

    // A URL or MCP command: no modifier was ever pressed.
    for (const auto source : {OperationSource::remoteControl, OperationSource::mcp}) {
        e.perform(Command::moveFocus(Direction::right), source);
        ASSERT_TRUE(e.isFocusRingVisible());
        clock.advance(Duration(1));
        EXPECT_FALSE(e.isFocusRingVisible());
        EXPECT_FALSE(ring.isVisible());
        e.focus(WindowID("w1"));
    }

    // Held: the ring stays as long as the modifier is held.
    desktop.changeFlags(eventflags::option);
    clock.advance(Duration(5));
    EXPECT_TRUE(ring.isVisible());
    // Let go where the tap never hears of it (keys sent by a macro tool).
    desktop.setHeldFlagsUnseen(0);
    clock.advance(Duration(1));
    EXPECT_FALSE(ring.isVisible());
    EXPECT_FALSE(*e.isModifierHeld);
    EXPECT_EQ(count("focus ring hidden: the modifier is not held"), 3u);
    // The next press shows it again.
    desktop.changeFlags(eventflags::option);
    EXPECT_TRUE(ring.isVisible());
}
