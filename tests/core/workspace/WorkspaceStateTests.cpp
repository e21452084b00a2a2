/*
 * Tests for the workspace model: numbered workspaces holding ordered window lists, named special
 * workspaces, the focused window, the active and previous workspace, and the floating, full-screen
 * and newest markers. Commands return whether they changed anything. A refused command leaves the
 * whole state equal to a saved copy, which the tests check through the equality operator.
 */
#include <gtest/gtest.h>

#include "core/workspace/WorkspaceState.hpp"

namespace mosaro {
namespace {

using WT = WorkspaceTarget;
using Pos = WorkspaceState::InsertPosition;

// A state whose active workspace holds the given windows, focused on `focus` when given.
WorkspaceState withActive(std::vector<WindowID> windows, std::optional<WindowID> focus = std::nullopt) {
    // Windows go to the back of the active workspace without taking focus, so the focus call alone
    // decides which window is focused.
    WorkspaceState s(10);
    for (const auto& w : windows) s.insert(w, std::nullopt, false, Pos::back);
    s.focus(focus);
    return s;
}

TEST(WorkspaceState, CountBelowOneGivesOneWorkspace) {
    for (std::int64_t count : {std::int64_t{0}, std::int64_t{-3}, std::int64_t{INT64_MIN}}) {
        WorkspaceState s(count);
        EXPECT_EQ(s.workspaceCount(), 1);
        EXPECT_EQ(s.windowsByWorkspace.size(), 1u);
    }
}

TEST(WorkspaceState, InsertRefusalsAndFocus) {
    WorkspaceState s(10);
    ASSERT_TRUE(s.insert("a", 2, false, Pos::back));
    const WorkspaceState before = s;
    EXPECT_FALSE(s.insert("a", std::nullopt, true, Pos::back));  // already in workspace 2
    EXPECT_FALSE(s.insert("b", 11, true, Pos::back));            // no such workspace
    EXPECT_EQ(s, before);
    EXPECT_TRUE(s.insert("b", 3, true, Pos::front));              // not active: focus unchanged
    EXPECT_FALSE(s.focused);
    EXPECT_TRUE(s.insert("c", std::nullopt, true, Pos::back));
    EXPECT_TRUE(s.insert("d", std::nullopt, false, Pos::front));
    // d went to the front and c to the back, and only c asked for focus.
    EXPECT_EQ(s.activeWindows(), (std::vector<WindowID>{"d", "c"}));
    EXPECT_EQ(s.focused, WindowID("c"));
}

TEST(WorkspaceState, InsertPositionForInherit) {
    // inherit places a new window at the front when the focused window is the first one, and at
    // the back otherwise, including when nothing is focused.
    EXPECT_EQ(withActive({"a", "b"}, "a").insertPosition(MasterNewStatus::inherit), Pos::front);
    EXPECT_EQ(withActive({"a", "b"}, "b").insertPosition(MasterNewStatus::inherit), Pos::back);
    EXPECT_EQ(withActive({"a", "b"}).insertPosition(MasterNewStatus::inherit), Pos::back);
    EXPECT_EQ(withActive({}).insertPosition(MasterNewStatus::master), Pos::front);
    EXPECT_EQ(withActive({"a"}, "a").insertPosition(MasterNewStatus::slave), Pos::back);
}

TEST(WorkspaceState, ReorderWritesGivenOrderIntoTheirPositions) {
    auto s = withActive({"a", "b", "c", "d"});
    // b and d sit at positions 1 and 3. The given order d, b is written into those positions, so d
    // takes 1 and b takes 3: a, d, c, b.
    EXPECT_TRUE(s.reorder({"d", "b"}));
    EXPECT_EQ(s.activeWindows(), (std::vector<WindowID>{"a", "d", "c", "b"}));
    const WorkspaceState before = s;
    // A single window, an unknown window and a repeated window are each refused.
    EXPECT_FALSE(s.reorder({"a"}));
    EXPECT_FALSE(s.reorder({"a", "x"}));
    EXPECT_FALSE(s.reorder({"a", "b", "a"}));
    EXPECT_EQ(s, before);
}

TEST(WorkspaceState, RemoveMovesFocusByPosition) {
    auto s = withActive({"a", "b", "c"}, "b");
    // The window that moves into the removed window's position, here c, takes the focus. When the
    // removed one was last, the window before it does.
    s.remove("b");
    EXPECT_EQ(s.activeWindows(), (std::vector<WindowID>{"a", "c"}));
    EXPECT_EQ(s.focused, WindowID("c"));

    s = withActive({"a", "b"}, "b");
    s.markAsNewest(WindowID("b"));
    s.toggleFloating(WindowID("b"));
    s.toggleFullscreen(WindowID("b"));
    // Removing also clears the newest, floating and full-screen markers the window held.
    s.remove("b");
    EXPECT_EQ(s.focused, WindowID("a"));
    EXPECT_FALSE(s.newestWindow);
    EXPECT_TRUE(s.floating.empty());
    EXPECT_FALSE(s.fullscreen);

    s = withActive({"a"}, "a");
    s.remove("a");
    EXPECT_FALSE(s.focused);

    // A focused window that stood only in a special workspace does not stay focused.
    s = withActive({"a", "b"});
    s.insert("x", 3, false, Pos::back);
    s.focus(WindowID("x"));
    ASSERT_FALSE(s.focused);  // not visible: focus refused
    s.moveFocusedWindowToSpecial("scratch");
    s.toggleSpecial("scratch");
    // Showing scratch and pushing s straight into its list makes s visible, so focus accepts it.
    s.specialWorkspaces["scratch"].push_back("s");
    s.focus(WindowID("s"));
    ASSERT_EQ(s.focused, WindowID("s"));
    s.remove("s");
    // Removing s from the special workspace hands focus to b in the active workspace, and s is no
    // longer managed at all.
    EXPECT_EQ(s.focused, WindowID("b"));
    EXPECT_FALSE(s.allManagedWindows().contains("s"));

    // Removing a window that stands nowhere changes nothing.
    s = withActive({"a"}, "a");
    const WorkspaceState before = s;
    s.remove("zzz");
    EXPECT_EQ(s, before);
}

TEST(WorkspaceState, RelativeStepsWrapThroughOccupiedWorkspaces) {
    WorkspaceState s(10);
    s.insert("a", 1, false, Pos::back);
    s.insert("b", 3, false, Pos::back);
    s.insert("c", 7, false, Pos::back);
    ASSERT_TRUE(s.switchTo(WT::index(3)));
    struct Case { std::int64_t step; std::int64_t expected; };
    for (const Case& c : std::vector<Case>{{1, 7}, {2, 1}, {-1, 1}, {-2, 7}, {-4, 1}, {0, 3},
                                           {INT64_MAX, 7}, {INT64_MAX - 1, 3}, {INT64_MIN, 7}}) {
        // Steps go round the occupied workspaces 1, 3 and 7, starting at 3, and are taken modulo
        // their count, so no step overflows: 2^63 − 1 leaves 1 and gives 7, 2^63 − 2 leaves 0 and
        // gives 3, and −2^63 leaves 1 and gives 7.
        EXPECT_EQ(s.resolve(WT::relative(c.step)), c.expected) << c.step;
    }
    ASSERT_TRUE(s.switchTo(WT::index(5)));
    // The active workspace counts as occupied even when empty, so 5 joins the list.
    EXPECT_EQ(s.occupiedWorkspaces(), (std::vector<std::int64_t>{1, 3, 5, 7}));
    EXPECT_EQ(s.resolve(WT::relative(1)), 7);
    EXPECT_FALSE(s.resolve(WT::special("magic")));
    EXPECT_FALSE(s.resolve(WT::index(11)));
    EXPECT_FALSE(s.resolve(WT::index(0)));
    EXPECT_EQ(s.resolve(WT::previous()), 3);
}

TEST(WorkspaceState, SwitchToRefusalsAndEffects) {
    WorkspaceState s(10);
    EXPECT_FALSE(s.switchTo(WT::previous()));
    EXPECT_FALSE(s.switchTo(WT::index(1)));
    s.insert("a", 1, true, Pos::back);
    s.insert("b", 3, false, Pos::back);
    s.insert("c", 3, false, Pos::back);
    s.toggleFullscreen(WindowID("a"));
    s.toggleSpecial("magic");
    // A successful switch records the old workspace as previous, focuses c at the back of
    // workspace 3, and clears full screen and the shown special workspace.
    ASSERT_TRUE(s.switchTo(WT::index(3)));
    EXPECT_EQ(s.previousWorkspace, 1);
    EXPECT_EQ(s.focused, WindowID("c"));
    EXPECT_FALSE(s.fullscreen);
    EXPECT_FALSE(s.visibleSpecial);
    EXPECT_FALSE(s.switchTo(WT::index(3)));
    ASSERT_TRUE(s.switchTo(WT::index(4)));
    EXPECT_FALSE(s.focused);
    ASSERT_TRUE(s.switchTo(WT::previous()));
    EXPECT_EQ(s.activeWorkspace, 3);
}

TEST(WorkspaceState, MoveFocusedWindowWithAndWithoutFollow) {
    auto s = withActive({"a", "b", "c"}, "b");
    s.toggleFullscreen(WindowID("c"));
    // With follow the view moves along: workspace 2 becomes active, with b still focused.
    ASSERT_TRUE(s.moveFocusedWindow(WT::index(2), true));
    EXPECT_EQ(s.activeWorkspace, 2);
    EXPECT_EQ(s.previousWorkspace, 1);
    EXPECT_EQ(s.focused, WindowID("b"));
    EXPECT_EQ(s.fullscreen, WindowID("c"));  // another window keeps its full-screen state
    EXPECT_EQ(s.windowsByWorkspace[1], (std::vector<WindowID>{"a", "c"}));

    s = withActive({"a", "b", "c"}, "a");
    ASSERT_TRUE(s.moveFocusedWindow(WT::index(4), false));
    EXPECT_EQ(s.activeWorkspace, 1);
    // Without follow the active workspace stays and focus passes to c, not to b, which took a's
    // place in the list.
    EXPECT_EQ(s.focused, WindowID("c"));
    EXPECT_EQ(s.windowsByWorkspace[4], (std::vector<WindowID>{"a"}));

    const WorkspaceState before = s;
    EXPECT_FALSE(s.moveFocusedWindow(WT::index(1), false));   // already there
    EXPECT_FALSE(s.moveFocusedWindow(WT::index(99), false));  // out of range
    EXPECT_FALSE(s.moveFocusedWindow(WT::previous(), false)); // none yet
    EXPECT_EQ(s, before);
    s.focus(std::nullopt);
    EXPECT_FALSE(s.moveFocusedWindow(WT::index(2), false));
}

TEST(WorkspaceState, SpecialWorkspacesShowHideAndReceive) {
    auto s = withActive({"a", "b"}, "a");
    const WorkspaceState start = s;
    // Showing an empty special workspace keeps focus. A window moved to a special workspace leaves
    // every numbered workspace but stays managed, and showing that workspace again reveals and
    // focuses it.
    EXPECT_TRUE(s.toggleSpecial("magic"));
    EXPECT_EQ(s.visibleSpecial, "magic");
    EXPECT_EQ(s.focused, WindowID("a"));  // empty special: focus unchanged
    EXPECT_TRUE(s.toggleSpecial("magic"));
    EXPECT_FALSE(s.visibleSpecial);
    EXPECT_EQ(s.focused, WindowID("b"));  // hiding focuses the last active window
    EXPECT_EQ(s.activeWindows(), start.activeWindows());

    s.focus(WindowID("a"));
    ASSERT_TRUE(s.moveFocusedWindowToSpecial("scratch"));
    EXPECT_EQ(s.specialWorkspaces["scratch"], (std::vector<WindowID>{"a"}));
    EXPECT_FALSE(s.visibleSpecial);
    EXPECT_EQ(s.focused, WindowID("b"));
    EXPECT_FALSE(s.workspace("a"));
    EXPECT_TRUE(s.allManagedWindows().contains("a"));
    s.toggleSpecial("scratch");
    EXPECT_EQ(s.focused, WindowID("a"));
    EXPECT_TRUE(s.isVisible("a"));
}

TEST(WorkspaceState, SwapsAndRotation) {
    auto s = withActive({"a", "b", "c"}, "c");
    // With std::nullopt the focused window is used, so c swaps places with the master a.
    EXPECT_TRUE(s.swapWithMaster(std::nullopt));
    EXPECT_EQ(s.activeWindows(), (std::vector<WindowID>{"c", "b", "a"}));
    EXPECT_EQ(s.focused, WindowID("c"));
    EXPECT_FALSE(s.swapWithMaster(std::nullopt));  // already master
    EXPECT_FALSE(s.swap("a", "zzz"));
    EXPECT_TRUE(s.swap("a", "a"));

    s = withActive({"a", "b", "c", "d"});
    s.toggleFloating(WindowID("b"));
    // Rotation skips floating windows: the tiled a, c, d rotate one place to c, d, a (or d, a, c
    // the other way) while b stays at index 1. With only one tiled window nothing rotates.
    ASSERT_TRUE(s.rotateMaster(false));
    EXPECT_EQ(s.activeWindows(), (std::vector<WindowID>{"c", "b", "d", "a"}));
    s = withActive({"a", "b", "c", "d"});
    s.toggleFloating(WindowID("b"));
    ASSERT_TRUE(s.rotateMaster(true));
    EXPECT_EQ(s.activeWindows(), (std::vector<WindowID>{"d", "b", "a", "c"}));
    s = withActive({"a", "b"});
    s.toggleFloating(WindowID("b"));
    EXPECT_FALSE(s.rotateMaster(false));
}

TEST(WorkspaceState, CycleFocusAndSwapFocusedWindow) {
    auto s = withActive({"a", "b", "c"}, "c");
    // Focus cycling wraps at both ends; with nothing focused, cycling starts at the first window.
    EXPECT_EQ(s.cycleFocus(false), WindowID("a"));
    EXPECT_EQ(s.cycleFocus(true), WindowID("c"));
    s.focus(std::nullopt);
    EXPECT_EQ(s.cycleFocus(true), WindowID("a"));
    EXPECT_FALSE(withActive({}).cycleFocus(false));

    s = withActive({"a", "b", "c"}, "c");
    const WorkspaceState before = s;
    for (std::int64_t offset : {std::int64_t{1}, std::int64_t{3}, std::int64_t{-3}, std::int64_t{INT64_MAX}, std::int64_t{INT64_MIN}}) {
        // The focused c sits at index 2 of 3, so each of these offsets lands outside the list and
        // none wraps; −2 reaches index 0.
        EXPECT_FALSE(s.swapFocusedWindow(offset)) << offset;
    }
    EXPECT_EQ(s, before);
    EXPECT_TRUE(s.swapFocusedWindow(-2));
    EXPECT_EQ(s.activeWindows(), (std::vector<WindowID>{"c", "b", "a"}));
    EXPECT_EQ(s.focused, WindowID("c"));
}

TEST(WorkspaceState, FloatingFullscreenAndTiledView) {
    auto s = withActive({"a", "b", "c"}, "c");
    EXPECT_TRUE(s.toggleFloating(WindowID("b")));
    EXPECT_EQ(s.tiledActiveWindows(), (std::vector<WindowID>{"a", "c"}));
    // Floating b is left out of the tiled view, so c's index there is 1, and a focused floating
    // window has no tiled index.
    EXPECT_EQ(s.focusedIndexInActiveWorkspace(), 1);
    s.focus(WindowID("b"));
    EXPECT_FALSE(s.focusedIndexInActiveWorkspace());
    EXPECT_TRUE(s.toggleFullscreen(std::nullopt));
    EXPECT_EQ(s.fullscreen, WindowID("b"));
    EXPECT_TRUE(s.toggleFullscreen(std::nullopt));
    EXPECT_FALSE(s.fullscreen);
    s.focus(std::nullopt);
    EXPECT_FALSE(s.toggleFloating(std::nullopt));
    EXPECT_FALSE(s.toggleFullscreen(std::nullopt));
    // toggleFloating also accepts a window the state does not manage.
    EXPECT_TRUE(s.toggleFloating(WindowID("unmanaged")));
}

TEST(WorkspaceState, EqualityFollowsEveryField) {
    auto a = withActive({"a", "b"}, "a");
    auto b = withActive({"a", "b"}, "a");
    EXPECT_EQ(a, b);
    // Marking b as newest is enough to make otherwise equal states differ.
    b.markAsNewest(WindowID("b"));
    EXPECT_NE(a, b);
    EXPECT_NE(WorkspaceState(3), WorkspaceState(4));
}

}  // namespace
}  // namespace mosaro
