#include <gtest/gtest.h>

#include "CommandScene.hpp"

using namespace mosaro;
using namespace mosaro::platform;
using namespace mosaro::platform::sim;
using mosaro::testing::CommandScene;

namespace {

std::vector<WindowID> ids(std::initializer_list<const char*> list) {
    std::vector<WindowID> out;
    for (auto* id : list) out.emplace_back(id);
    return out;
}

}  // namespace

TEST(Movement, SnapTwiceThenRestoreReturnsToTheFirstFrameAndTiles) {
    CommandScene s;
    s.run(Command::snap(SnapPosition::topLeft));
    s.run(Command::snap(SnapPosition::rightThird));
    EXPECT_TRUE(s.e().state->floating.contains("w1"));
    s.desktop.clearWrites();
    s.run(Command::restoreFrame());
    // The frame from before the first snap is written; then the window is tiled again and
    // the layout pass gives it a tile.
    auto writes = s.desktop.writes(s.e1);
    ASSERT_GE(writes.size(), 3u);
    EXPECT_EQ(s.desktop.writeKinds(s.e1).substr(0, 22), "position,size,position");
    EXPECT_EQ(writes[0].point, (Point{0, 0}));
    EXPECT_EQ(writes[1].size, (Size{500, 800}));
    EXPECT_FALSE(s.e().state->floating.contains("w1"));
    // The way back is used up.
    s.desktop.clearWrites();
    s.run(Command::restoreFrame());
    EXPECT_TRUE(s.desktop.writes().empty());
}

TEST(Movement, SnappingAFloatingWindowAndRestoringLeavesItFloating) {
    CommandScene s;
    s.focus("w3");
    s.run(Command::snap(SnapPosition::maximize));
    // On display B, where the window is.
    EXPECT_EQ(s.desktop.frameOf(s.e3), (Rect{1012, 12, 976, 776}));
    EXPECT_TRUE(s.logged("snap maximize: Editor \u2192 (1012.0, 12.0, 976.0, 776.0) on display 1"));
    s.run(Command::restoreFrame());
    EXPECT_EQ(s.desktop.frameOf(s.e3), (Rect{1200, 100, 400, 300}));
    EXPECT_TRUE(s.e().state->floating.contains("w3"));
}

TEST(Movement, SnappingTheFullscreenWindowClearsItsMark) {
    CommandScene s;
    s.run(Command::fullscreen(FullscreenMode::full));
    ASSERT_EQ(s.e().state->fullscreen, std::optional<WindowID>("w1"));
    s.run(Command::snap(SnapPosition::left));
    EXPECT_EQ(s.e().state->fullscreen, std::nullopt);
}

TEST(Movement, MoveToDisplayWrapsBothWaysAndLogsWithOneDisplay) {
    CommandScene s;
    s.focus("w3");
    s.run(Command::moveToDisplay(false));  // from B, the last display: wraps to A
    EXPECT_EQ(s.desktop.frameOf(s.e3), (Rect{200, 100, 400, 300}));
    s.run(Command::moveToDisplay(true));  // from A backwards: wraps to B
    EXPECT_EQ(s.desktop.frameOf(s.e3), (Rect{1200, 100, 400, 300}));

    s.desktop.setScreens({SimDesktop::screen(Rect{0, 0, 1000, 800}, "A", 1)}, false);
    s.desktop.clearWrites();
    s.run(Command::moveToDisplay(false));
    EXPECT_TRUE(s.logged("movetodisplay: only one display \u2014 nothing to do"));
    EXPECT_TRUE(s.desktop.writes().empty());
}

TEST(Movement, MoveToEdgeLogsUpEvenWithoutFocusAndUntiledWindows) {
    CommandScene s;
    auto state = *s.e().state;
    state.focus(std::nullopt);
    s.e().state.set(state);
    s.run(Command::moveToEdge(Direction::down));
    EXPECT_TRUE(s.logged("movetoedge: only left and right have an outer edge"));
    s.focus("w3");
    s.run(Command::moveToEdge(Direction::left));
    EXPECT_TRUE(s.logged("movetoedge: the focused window is not tiled"));
}

TEST(Movement, MoveToEdgeKeepsTheMasterSlotAndKnowsTheEdge) {
    CommandScene s;
    // Three tiled windows on display A: w1 the master on the left, w2 and w4 stacked right.
    auto e4 = s.desktop.addWindow(s.app, SimWindowSpec::at(Rect{500, 400, 500, 400}, "four"));
    s.desktop.userMove(s.e2, Rect{500, 0, 500, 400});
    s.e().registry().refresh();
    auto id4 = s.e().registry().window(e4)->id();
    auto state = *s.e().state;
    state.insert(id4, std::nullopt, false, WorkspaceState::InsertPosition::back);
    s.e().state.set(state);
    auto config = *s.e().config;
    config.general.layout = LayoutKind::master;
    s.e().config.set(config);

    s.focus(id4.rawValue.c_str());
    s.run(Command::moveToEdge(Direction::left));
    // Slot 0 is the master's: the left-most slot w4 can reach is the upper stack slot.
    // The tiled windows change places among their own positions; the floating w3 stays.
    EXPECT_EQ(s.e().state->activeWindows(), (std::vector<WindowID>{"w1", id4, "w3", "w2"}));
    EXPECT_TRUE(s.logged("movetoedge l: Editor"));
    EXPECT_FALSE(s.logged("movetoedge l: already at the edge"));

    // Where the layout pass would now put them.
    s.desktop.userMove(e4, Rect{500, 0, 500, 400});
    s.desktop.userMove(s.e2, Rect{500, 400, 500, 400});
    s.run(Command::moveToEdge(Direction::left));
    EXPECT_TRUE(s.logged("movetoedge l: already at the edge"));
    EXPECT_EQ(s.e().state->activeWindows()[0], WindowID("w1"));
}

TEST(Movement, MoveFocusReachesFloatingWindowsButNeverParkedOrMinimizedOnes) {
    CommandScene s;
    s.focus("w2");
    s.run(Command::moveFocus(Direction::right));  // the floating w3 on display B
    EXPECT_EQ(s.e().state->focused, std::optional<WindowID>("w3"));

    CommandScene t;
    t.focus("w2");
    t.desktop.userMove(t.e3, Rect{1999, 799, 400, 300});  // at the parking spot
    t.run(Command::moveFocus(Direction::right));
    EXPECT_TRUE(t.logged("movefocus from w2 among 2 frames"));
    EXPECT_TRUE(t.logged("movefocus r: no neighbour"));
    EXPECT_EQ(t.e().state->focused, std::optional<WindowID>("w2"));

    CommandScene u;
    u.focus("w2");
    u.desktop.userMinimize(u.e3, true);
    u.run(Command::moveFocus(Direction::right));
    EXPECT_TRUE(u.logged("movefocus r: no neighbour"));
}

TEST(Movement, MoveFocusStartsFromTheFrontmostWindowWhenTheModelHasNoFocus) {
    CommandScene s;
    auto state = *s.e().state;
    state.focus(std::nullopt);
    s.e().state.set(state);
    s.desktop.setFrontmost(s.app, s.e2);
    s.run(Command::moveFocus(Direction::left));
    EXPECT_TRUE(s.logged("movefocus from w2 among 3 frames"));
    EXPECT_EQ(s.e().state->focused, std::optional<WindowID>("w1"));

    CommandScene empty;
    auto none = WorkspaceState(10);
    empty.e().state.set(none);
    empty.run(Command::moveFocus(Direction::left));
    EXPECT_TRUE(empty.logged("movefocus: no focused window to start from"));
}

TEST(Movement, SwapWindowUsesTheFramesOfTheLastLayout) {
    CommandScene s;
    // Snapping puts frames into `currentFrames`, as a layout pass would.
    s.run(Command::snap(SnapPosition::left));
    s.focus("w2");
    s.run(Command::snap(SnapPosition::right));
    s.desktop.clearWrites();
    s.run(Command::swapWindow(Direction::left));
    EXPECT_EQ(s.e().state->activeWindows(), ids({"w2", "w1", "w3"}));
    EXPECT_EQ(s.e().state->focused, std::optional<WindowID>("w2"));
    EXPECT_TRUE(s.desktop.writeKinds(s.e2).ends_with("raise,main"));
}
