/*
 * Tests the engine's supervision of the desktop: a periodic tick that reconciles windows opened,
 * closed or minimized since the last tick and lays out again, and notifications that make focus
 * follow the frontmost window. Each test drives the simulated desktop and virtual clock through
 * the fixture, then checks the history records and their sources, the layout passes counted from
 * the log, and the frames written. Both the tick and the notifications are checked to do nothing
 * while tiling is off or after stop.
 */
#include <gtest/gtest.h>

#include "LayoutTestAccess.hpp"

using namespace mosaro;
using namespace mosaro::platform;
using mosaro::testing::WindowFlowFixture;
using Kind = WindowOperation::Kind;

namespace {

class SupervisionTest : public WindowFlowFixture {
protected:
    // Counts layout passes as the log lines on the layout channel that start with "applyLayout: ".
    std::size_t layoutPasses() const {
        std::size_t n = 0;
        for (const auto& line : linesOf("layout"))
            if (line.rfind("applyLayout: ", 0) == 0) ++n;
        return n;
    }
};

TEST_F(SupervisionTest, FirstTickComesAfterThePeriodAndTheLoopGoesOn) {
    const pid_t app = desktop.addApplication("Editor");
    startEngine();
    // The pending tasks after start include the one waiting tick.
    const auto pending = clock.pendingCount();
    const auto first = open(app);
    // Nothing happens at 0.69 s and the window is adopted at 0.70 s, so the first tick comes one
    // full period after start.
    clock.advance(Duration(0.69));
    EXPECT_EQ(windowOf(first), nullptr);
    clock.advance(Duration(0.01));
    ASSERT_NE(windowOf(first), nullptr);
    const auto second = open(app);
    tick();
    EXPECT_NE(windowOf(second), nullptr);
    // The count equals its value after start, so each tick schedules exactly one successor.
    EXPECT_EQ(clock.pendingCount(), pending);  // one tick waiting, never two
}

TEST_F(SupervisionTest, StopEndsTheLoop) {
    const pid_t app = desktop.addApplication("Editor");
    auto& e = startEngine();
    const auto pending = clock.pendingCount();
    e.stop();
    // Stopping cancels the waiting tick, leaving nothing pending.
    EXPECT_EQ(clock.pendingCount(), 0u);
    const auto element = open(app);
    tick();
    tick();
    EXPECT_EQ(windowOf(element), nullptr);
    // A new start runs one loop again.
    e.start();
    tick();
    EXPECT_NE(windowOf(element), nullptr);
    // A restart brings back the same number of pending tasks as the first start.
    EXPECT_EQ(clock.pendingCount(), pending);
}

TEST_F(SupervisionTest, ClosedAndOpenedBetweenTicksReconcileOnceInOrder) {
    const pid_t app = desktop.addApplication("Editor");
    const auto old = open(app, {0, 25, 700, 800});
    const auto kept = open(app, {720, 25, 700, 800});
    startEngine();
    const WindowID oldId = idOf(old), keptId = idOf(kept);
    const Rect keptTile = desktop.frameOf(kept);
    engine->clearHistory();
    const auto before = layoutPasses();

    // The close and the open fall between two ticks, so a single tick must handle both.
    desktop.closeWindow(old);
    const auto fresh = open(app, {300, 300, 500, 400});
    tick();
    const WindowID freshId = idOf(fresh);
    EXPECT_NE(freshId, oldId);
    // Both changes cost a single layout pass.
    EXPECT_EQ(layoutPasses(), before + 1);

    const auto history = records();
    ASSERT_GE(history.size(), 3u);
    // The removal is recorded before the adoption, each under its own disappearing or appearing
    // source.
    EXPECT_EQ(history[0].operation.kind, Kind::removed);
    EXPECT_EQ(idsOf(history[0]), std::vector<WindowID>{oldId});
    EXPECT_EQ(history[0].source, OperationSource::windowDisappeared);
    EXPECT_EQ(history[1].operation.kind, Kind::adopted);
    EXPECT_EQ(idsOf(history[1]), std::vector<WindowID>{freshId});
    EXPECT_EQ(history[1].source, OperationSource::windowAppeared);
    // The layout that follows is stabilising and carries the reconcile's source.
    const auto frames = recordsOf(Kind::framesChanged);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].operation, WindowOperation::framesChanged(true));
    EXPECT_EQ(frames[0].source, OperationSource::windowAppeared);
    // Stabilising: the window that stays keeps its tile, the new one takes the other.
    EXPECT_EQ(desktop.frameOf(kept), keptTile);
    // The fresh window goes to the front of the active list and takes the focus while kept keeps
    // its tile; only the fresh window's frame is written.
    EXPECT_EQ(model().activeWindows(), (std::vector<WindowID>{freshId, keptId}));
    EXPECT_EQ(idsOf(frames[0]), std::vector<WindowID>{freshId});
    EXPECT_EQ(model().focused, std::optional<WindowID>(freshId));
    EXPECT_EQ(model().newestWindow, std::optional<WindowID>(freshId));
}

TEST_F(SupervisionTest, OnlyDisappearedWindowsCarryTheirOwnSource) {
    const pid_t app = desktop.addApplication("Editor");
    const auto a = open(app, {0, 25, 700, 800});
    open(app, {720, 25, 700, 800});
    open(app, {720, 25, 700, 800});
    startEngine();
    engine->clearHistory();
    desktop.closeWindow(a);
    tick();
    // With only a close in this tick, every record, the layout's included, carries
    // windowDisappeared.
    for (const auto& r : records()) EXPECT_EQ(r.source, OperationSource::windowDisappeared) << r;
    EXPECT_FALSE(recordsOf(Kind::framesChanged).empty());
}

TEST_F(SupervisionTest, DockMinimizeRelaysOutStabilisingAndQuietTicksWriteNothing) {
    const pid_t app = desktop.addApplication("Editor");
    const auto a = open(app);
    const auto b = open(app);
    const auto c = open(app);
    startEngine();
    tick();  // settles
    desktop.clearWrites();
    engine->clearHistory();
    const auto before = layoutPasses();

    // A tick with nothing changed writes no frame, adds no record and runs no layout.
    tick();
    EXPECT_TRUE(desktop.writes().empty());
    EXPECT_TRUE(records().empty());
    EXPECT_EQ(layoutPasses(), before);

    // Minimizing from the dock leaves a and b tiled, and the next tick's layout carries
    // dockChanged.
    desktop.userMinimize(c, true);
    tick();
    EXPECT_EQ(layoutPasses(), before + 1);
    EXPECT_EQ(LayoutTestAccess::lastTiledSignature(*engine), (std::set<WindowID>{idOf(a), idOf(b)}));
    auto frames = recordsOf(Kind::framesChanged);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].operation, WindowOperation::framesChanged(true));
    EXPECT_EQ(frames[0].source, OperationSource::dockChanged);
    // Only b's frame is written, since b grows into the space c left.
    EXPECT_EQ(idsOf(frames[0]), std::vector<WindowID>{idOf(b)});  // b takes the freed space
    EXPECT_TRUE(desktop.writes(c).empty());  // the user's minimized window is left alone

    // Restoring c runs one more pass, which tiles all three again.
    desktop.userMinimize(c, false);
    tick();
    EXPECT_EQ(layoutPasses(), before + 2);
    EXPECT_EQ(LayoutTestAccess::lastTiledSignature(*engine), (std::set<WindowID>{idOf(a), idOf(b), idOf(c)}));
}

TEST_F(SupervisionTest, TilingOffTicksDoNothing) {
    const pid_t app = desktop.addApplication("Editor");
    const auto a = open(app);
    auto& e = startEngine();
    // Once tiling is disabled, no tick adopts windows, writes frames or logs anything.
    e.runUnder(OperationSource::statusMenu, [&] { e.applyEnabled(false); });
    desktop.clearWrites();
    const auto lines = log.records().size();
    desktop.userMinimize(a, true);
    const auto b = open(app);
    tick();
    tick();
    EXPECT_EQ(windowOf(b), nullptr);
    EXPECT_TRUE(desktop.writes().empty());
    EXPECT_EQ(log.records().size(), lines);
}

TEST_F(SupervisionTest, FocusFollowsTheFrontmostWindow) {
    const pid_t editor = desktop.addApplication("Editor");
    const pid_t viewer = desktop.addApplication("Viewer");
    const auto e1 = open(editor, {0, 25, 700, 800});
    const auto v1 = open(viewer, {720, 25, 700, 800});
    const auto v2 = open(viewer, {720, 25, 700, 800});
    startEngine();
    const WindowID e1Id = idOf(e1), v1Id = idOf(v1), v2Id = idOf(v2);
    // e1 is focused first, so activating the editor with e1 frontmost changes nothing.
    changeState([&](WorkspaceState& s) { s.focus(e1Id); });
    engine->clearHistory();

    // The frontmost application's focused window is the focused one already: nothing.
    desktop.setFrontmost(editor, e1);
    desktop.activate(editor);
    EXPECT_TRUE(records().empty());

    desktop.setFrontmost(viewer, v1);
    desktop.activate(viewer);
    EXPECT_EQ(model().focused, std::optional<WindowID>(v1Id));
    // The focus it replaced is kept as previously focused.
    EXPECT_EQ(LayoutTestAccess::previouslyFocused(*engine), std::optional<WindowID>(e1Id));
    auto followed = recordsOf(Kind::focusFollowed);
    ASSERT_EQ(followed.size(), 1u);
    EXPECT_EQ(idsOf(followed[0]), std::vector<WindowID>{v1Id});
    EXPECT_EQ(followed[0].source, OperationSource::applicationActivated);
    // Following the focus adds no detail to the record.
    EXPECT_EQ(followed[0].detail, std::nullopt);

    // A window of another workspace: recorded, though the model keeps its focus.
    changeState([&](WorkspaceState& s) {
        s.remove(v2Id);
        // v2 moves to workspace 2; bringing it to the front records a follow, but the model's
        // focus stays on v1.
        s.insert(v2Id, 2, false, WorkspaceState::InsertPosition::back);
    });
    desktop.setFrontmost(viewer, v2);
    desktop.changeSpace();
    EXPECT_EQ(model().focused, std::optional<WindowID>(v1Id));
    EXPECT_EQ(recordsOf(Kind::focusFollowed).size(), 2u);

    // Termination notices follow the new frontmost window as well.
    desktop.setFrontmost(editor, e1);
    // Terminating the viewer leaves the editor's e1 frontmost, and it becomes the focus.
    desktop.terminateApplication(viewer);
    EXPECT_EQ(model().focused, std::optional<WindowID>(e1Id));
    // No layout, no status from the notifications.
    EXPECT_TRUE(recordsOf(Kind::framesChanged).empty());
}

TEST_F(SupervisionTest, NotificationsDoNothingWithTilingOffOrAfterStop) {
    const pid_t editor = desktop.addApplication("Editor");
    const auto a = open(editor);
    const auto b = open(editor);
    auto& e = startEngine();
    changeState([&](WorkspaceState& s) { s.focus(idOf(a)); });
    // While tiling is off, an activation leaves the focus on a; after stop, even with tiling back
    // on, it does the same.
    e.runUnder(OperationSource::settings, [&] { e.applyEnabled(false); });
    desktop.setFrontmost(editor, b);
    desktop.activate(editor);
    EXPECT_EQ(model().focused, std::optional<WindowID>(idOf(a)));
    e.runUnder(OperationSource::settings, [&] { e.applyEnabled(true); });
    e.stop();
    desktop.activate(editor);
    EXPECT_EQ(model().focused, std::optional<WindowID>(idOf(a)));
}

TEST_F(SupervisionTest, FocusReportsEveryRequestedChange) {
    const pid_t editor = desktop.addApplication("Editor");
    const auto a = open(editor);
    open(editor);
    auto& e = startEngine();
    changeState([&](WorkspaceState& s) { s.focus(std::nullopt); });
    // focus() returns whether the request differs from the model's focus: none to none gives
    // false.
    EXPECT_FALSE(e.focus(std::nullopt));
    EXPECT_TRUE(e.focus(idOf(a)));
    EXPECT_FALSE(e.focus(idOf(a)));
    // An unknown id still returns true, though the model keeps a focused.
    EXPECT_TRUE(e.focus(WindowID("w99")));  // unknown: the model ignores it
    EXPECT_EQ(model().focused, std::optional<WindowID>(idOf(a)));
    EXPECT_TRUE(e.focus(std::nullopt));
    EXPECT_EQ(model().focused, std::nullopt);
    // Clearing the focus keeps a as previously focused.
    EXPECT_EQ(LayoutTestAccess::previouslyFocused(e), std::optional<WindowID>(idOf(a)));
}

TEST_F(SupervisionTest, TileableWindowsAreRegisteredUnminimizedAndTiled) {
    const pid_t editor = desktop.addApplication("Editor");
    const auto a = open(editor);
    const auto b = open(editor);
    const auto c = open(editor);
    const auto d = open(editor);
    auto& e = startEngine();
    desktop.userMinimize(b, true);
    // Unreadable attributes count as not minimized, so d stays tileable.
    desktop.setAttributesReadable(d, false);  // unreadable: counts as not minimized
    changeState([&](WorkspaceState& s) {
        s.toggleFloating(idOf(c));
        s.insert(WindowID("w77"), std::nullopt, false, WorkspaceState::InsertPosition::back);  // not registered
    });
    // b is minimized, c floats and w77 has no registered window, which leaves a and d in active
    // order.
    EXPECT_EQ(e.tileableActiveWindows(), (std::vector<WindowID>{idOf(a), idOf(d)}));
}

}  // namespace
