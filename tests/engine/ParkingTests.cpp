#include <gtest/gtest.h>

#include <algorithm>

#include "LayoutTestAccess.hpp"
#include "core/display/ParkingSpot.hpp"

using namespace mosaro;
using namespace mosaro::platform;
using namespace mosaro::platform::sim;
using mosaro::testing::WindowFlowFixture;
using Kind = WindowOperation::Kind;
using HideStrategy = MosaroConfig::HideStrategy;

namespace {

class ParkingTest : public WindowFlowFixture {
protected:
    void useStrategy(HideStrategy strategy) {
        configure([&](MosaroConfig& c) { c.general.hideStrategy = strategy; });
    }
    void showWorkspace(std::int64_t n) {
        changeState([&](WorkspaceState& s) { s.switchTo(WorkspaceTarget::index(n)); });
        relayout();
    }
    void moveToWorkspace(ElementRef element, std::int64_t n) {
        const WindowID id = idOf(element);
        changeState([&](WorkspaceState& s) {
            s.remove(id);
            s.insert(id, n, false, WorkspaceState::InsertPosition::back);
        });
    }
    std::vector<Rect> screenFrames() {
        std::vector<Rect> frames;
        for (const auto& s : desktop.screens()) frames.push_back(s.frame);
        return frames;
    }
    bool isParked(ElementRef element) { return ParkingSpot::isParked(desktop.frameOf(element), screenFrames()); }
};

TEST_F(ParkingTest, OffscreenParksOnceAndBringsEveryVisibleWindowBack) {
    const pid_t app = desktop.addApplication("Editor");
    const auto tiled = open(app, {0, 25, 700, 800});
    const auto floating = open(app, {720, 25, 700, 800});
    startEngine();
    changeState([&](WorkspaceState& s) { s.toggleFloating(idOf(floating)); });
    const Rect floatingFrame{200, 200, 500, 300};
    desktop.userMove(floating, floatingFrame);
    relayout();
    const Rect tile = desktop.frameOf(tiled);
    engine->clearHistory();
    desktop.clearWrites();

    showWorkspace(2);
    const Point spot = ParkingSpot::origin(screenFrames());
    EXPECT_EQ(desktop.frameOf(tiled), Rect::make(spot, tile.size()));
    EXPECT_EQ(desktop.frameOf(floating), Rect::make(spot, floatingFrame.size()));
    EXPECT_EQ(desktop.writeKinds(floating), "position");  // the size is not touched
    auto parked = recordsOf(Kind::parked);
    ASSERT_EQ(parked.size(), 1u);
    EXPECT_EQ(idsOf(parked[0]), (std::vector<WindowID>{idOf(tiled), idOf(floating)}));
    EXPECT_EQ(parked[0].detail, std::optional<std::string>("hinter den Bildschirmrand geschoben"));
    EXPECT_EQ(parked[0].source, OperationSource::keyboard);

    // Already parked: nothing written, nothing recorded.
    desktop.clearWrites();
    relayout();
    EXPECT_TRUE(desktop.writes().empty());
    EXPECT_EQ(recordsOf(Kind::parked).size(), 1u);

    // Back on workspace 1 the tiled window gets its tile, the floating one its old frame.
    showWorkspace(1);
    EXPECT_EQ(desktop.frameOf(tiled), tile);
    EXPECT_EQ(desktop.frameOf(floating), floatingFrame);
    auto unparked = recordsOf(Kind::unparked);
    ASSERT_EQ(unparked.size(), 1u);
    EXPECT_EQ(idsOf(unparked[0]), std::vector<WindowID>{idOf(floating)});
    EXPECT_EQ(unparked[0].detail, std::nullopt);
}

TEST_F(ParkingTest, MinimizeBringsBackExactlyWhatItMinimized) {
    const pid_t app = desktop.addApplication("Editor");
    const auto a = open(app);
    const auto b = open(app);
    const auto mine = open(app);
    startEngine();
    useStrategy(HideStrategy::minimize);
    desktop.userMinimize(mine, true);
    engine->clearHistory();
    desktop.clearWrites();

    showWorkspace(2);
    EXPECT_TRUE(desktop.minimizedOf(a));
    EXPECT_TRUE(desktop.minimizedOf(b));
    EXPECT_TRUE(desktop.writes(mine).empty());
    EXPECT_FALSE(windowOf(mine)->wasMinimizedByMosaro);
    auto parked = recordsOf(Kind::parked);
    ASSERT_EQ(parked.size(), 1u);
    EXPECT_EQ(idsOf(parked[0]), (std::vector<WindowID>{idOf(a), idOf(b)}));
    EXPECT_EQ(parked[0].detail, std::optional<std::string>("minimiert"));

    showWorkspace(1);
    EXPECT_FALSE(desktop.minimizedOf(a));
    EXPECT_FALSE(desktop.minimizedOf(b));
    EXPECT_TRUE(desktop.minimizedOf(mine));
    auto unparked = recordsOf(Kind::unparked);
    ASSERT_EQ(unparked.size(), 1u);
    EXPECT_EQ(idsOf(unparked[0]), (std::vector<WindowID>{idOf(a), idOf(b)}));
    EXPECT_EQ(unparked[0].detail, std::nullopt);
    // Laid out by the switch's own pass, not only by the next tick.
    EXPECT_EQ(engine->currentFrames().size(), 2u);
}

// Switching back to a workspace whose windows the engine minimized shows them again: the
// switch's own pass lays them out, under the switch's source, whether the window manager
// shows them at once or a while later. A window the user brings back from the taskbar
// himself is still the taskbar's doing.
class MinimizedWorkspaceTest : public ParkingTest, public ::testing::WithParamInterface<double> {
protected:
    void perform(const Command& command) { engine->perform(command, OperationSource::keyboard); }
};

TEST_P(MinimizedWorkspaceTest, ReturnIsTheSwitchsDoingAndOnlyTheUsersRestoreIsTheTaskbars) {
    desktop.setWindowManagerDelay(Duration(GetParam()));
    const pid_t app = desktop.addApplication("Editor");
    const auto a = open(app);
    const auto b = open(app);
    const auto c = open(app);
    const auto other = open(app);
    startEngine();
    useStrategy(HideStrategy::minimize);
    moveToWorkspace(other, 2);
    relayout();
    for (int i = 0; i < 3; ++i) tick();
    const Rect aTile = desktop.frameOf(a), bTile = desktop.frameOf(b);
    engine->clearHistory();

    perform(Command::workspace(WorkspaceTarget::index(2)));
    for (int i = 0; i < 3; ++i) tick();
    ASSERT_TRUE(desktop.minimizedOf(a));
    perform(Command::workspace(WorkspaceTarget::index(1)));
    for (int i = 0; i < 3; ++i) tick();
    ASSERT_FALSE(desktop.minimizedOf(a));
    ASSERT_FALSE(desktop.minimizedOf(b));
    EXPECT_EQ(desktop.frameOf(a), aTile);
    EXPECT_EQ(desktop.frameOf(b), bTile);
    // The master went to workspace 2's window and back to a, both times with the switch.
    const auto masters = recordsOf(Kind::masterChanged);
    ASSERT_EQ(masters.size(), 2u);
    EXPECT_EQ(idsOf(masters[1]), std::vector<WindowID>{idOf(a)});
    for (const auto& record : records()) EXPECT_EQ(record.source, OperationSource::keyboard) << record;

    desktop.userMinimize(c, true);
    tick();
    engine->clearHistory();
    desktop.userMinimize(c, false);
    tick();
    const auto frames = recordsOf(Kind::framesChanged);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(idsOf(frames[0]), std::vector<WindowID>{idOf(b)});  // b gives c's tile back
    EXPECT_EQ(frames[0].source, OperationSource::dockChanged);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, MinimizedWorkspaceTest, ::testing::Values(0.0, 0.5),
                         [](const auto& info) { return info.param == 0 ? "ShowsAtOnce" : "ShowsLate"; });

class StrategyTest : public ParkingTest, public ::testing::WithParamInterface<HideStrategy> {};

TEST_P(StrategyTest, UserMinimizedWindowIsNeitherHiddenNorRestored) {
    const pid_t app = desktop.addApplication("Editor");
    open(app);
    const auto mine = open(app);
    startEngine();
    useStrategy(GetParam());
    moveToWorkspace(mine, 2);
    desktop.userMinimize(mine, true);
    engine->clearHistory();
    desktop.clearWrites();
    relayout();
    engine->stop();
    EXPECT_TRUE(desktop.writes(mine).empty());
    EXPECT_TRUE(desktop.minimizedOf(mine));
    EXPECT_TRUE(records().empty());  // nothing hidden, nothing restored
}

TEST_P(StrategyTest, ShownSpecialWorkspaceFloatsAtItsFrames) {
    const pid_t app = desktop.addApplication("Editor");
    const auto a = open(app, {0, 25, 700, 800});
    const auto scratch = open(app, {300, 200, 600, 400});
    startEngine();
    useStrategy(GetParam());
    const Rect scratchFrame = desktop.frameOf(scratch);
    changeState([&](WorkspaceState& s) {
        s.focus(idOf(scratch));
        s.moveFocusedWindowToSpecial("scratch");
    });
    relayout();
    EXPECT_TRUE(isParked(scratch) || desktop.minimizedOf(scratch));
    const Rect tile = desktop.frameOf(a);
    engine->clearHistory();

    changeState([](WorkspaceState& s) { s.toggleSpecial("scratch"); });
    relayout();
    EXPECT_EQ(desktop.frameOf(scratch), scratchFrame);
    EXPECT_FALSE(desktop.minimizedOf(scratch));
    EXPECT_EQ(desktop.frameOf(a), tile);  // never laid out
    auto unparked = recordsOf(Kind::unparked);
    ASSERT_EQ(unparked.size(), 1u);
    EXPECT_EQ(idsOf(unparked[0]), std::vector<WindowID>{idOf(scratch)});

    changeState([](WorkspaceState& s) { s.toggleSpecial("scratch"); });
    relayout();
    EXPECT_TRUE(isParked(scratch) || desktop.minimizedOf(scratch));
    EXPECT_EQ(recordsOf(Kind::parked).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(BothStrategies, StrategyTest, ::testing::Values(HideStrategy::offscreen, HideStrategy::minimize),
                         [](const auto& info) { return std::string(configToken(info.param)); });

TEST_F(ParkingTest, QuitBringsBackParkedAndMinimizedWindowsInOneRecord) {
    const pid_t app = desktop.addApplication("Editor");
    const auto a = open(app, {10, 30, 600, 500});
    const auto b = open(app, {20, 40, 600, 500});
    const auto c = open(app, {30, 50, 600, 500});
    startEngine();
    const Rect bTile = desktop.frameOf(b);  // where b was before it was parked
    moveToWorkspace(b, 2);
    moveToWorkspace(c, 3);
    relayout();
    ASSERT_TRUE(isParked(b));
    ASSERT_TRUE(isParked(c));
    useStrategy(HideStrategy::minimize);
    showWorkspace(3);
    ASSERT_TRUE(desktop.minimizedOf(a));
    ASSERT_TRUE(desktop.minimizedOf(b));  // at the parking spot and minimized
    const Rect cTile = desktop.frameOf(c);
    engine->clearHistory();

    engine->stop();
    EXPECT_FALSE(desktop.minimizedOf(a));
    EXPECT_FALSE(desktop.minimizedOf(b));
    EXPECT_EQ(desktop.frameOf(b), bTile);
    EXPECT_FALSE(isParked(b));
    EXPECT_EQ(desktop.frameOf(c), cTile);
    auto unparked = recordsOf(Kind::unparked);
    ASSERT_EQ(unparked.size(), 1u);
    EXPECT_EQ(idsOf(unparked[0]), (std::vector<WindowID>{idOf(a), idOf(b)}));
    EXPECT_EQ(unparked[0].detail, std::optional<std::string>("alle Fenster zur\u00fcck"));

    // Nothing hidden any more: a second restore records nothing.
    LayoutTestAccess::restoreAllWindows(*engine);
    EXPECT_EQ(recordsOf(Kind::unparked).size(), 1u);
}

TEST_F(ParkingTest, WindowDraggedBackBeforeQuitKeepsItsPlace) {
    const pid_t app = desktop.addApplication("Editor");
    open(app);
    const auto b = open(app);
    startEngine();
    moveToWorkspace(b, 2);
    relayout();
    ASSERT_TRUE(isParked(b));
    const Rect dragged{300, 300, 640, 480};
    desktop.userMove(b, dragged);
    desktop.clearWrites();
    engine->stop();
    EXPECT_TRUE(desktop.writes(b).empty());
    EXPECT_EQ(desktop.frameOf(b), dragged);
}

TEST_F(ParkingTest, ParkedWindowsFollowTheSpotWhenAScreenIsAdded) {
    const pid_t app = desktop.addApplication("Editor");
    open(app);
    const auto b = open(app, {100, 100, 800, 600});
    startEngine();
    const Rect original = desktop.frameOf(b);  // its tile
    moveToWorkspace(b, 2);
    relayout();
    ASSERT_TRUE(isParked(b));
    engine->clearHistory();

    // The new screen on the right moves the spot; the old spot is on screen now.
    desktop.setScreens({SimDesktop::screen(primary, "Built-in Display", 0, 25),
                        SimDesktop::screen({1440, 0, 1920, 1080}, "Studio Display", 7)});
    clock.advance(Duration(0.6));
    EXPECT_EQ(desktop.frameOf(b).origin(), ParkingSpot::origin(screenFrames()));
    EXPECT_TRUE(recordsOf(Kind::parked).empty());
    EXPECT_EQ(windowOf(b)->restoreFrame, std::optional<Rect>(original));

    engine->stop();
    EXPECT_EQ(desktop.frameOf(b), original);
}

TEST_F(ParkingTest, TiledWindowsComeBackOnTheirOwnDisplays) {
    desktop.setScreens({SimDesktop::screen(primary, "Built-in Display", 0, 25),
                        SimDesktop::screen({1440, 0, 1920, 1080}, "Studio Display", 7)},
                       false);
    const pid_t app = desktop.addApplication("Editor");
    const auto a = open(app, {100, 100, 600, 400});
    const auto b = open(app, {1600, 100, 600, 400});
    const auto c = open(app, {1700, 200, 600, 400});
    startEngine();
    const Rect aTile = desktop.frameOf(a), bTile = desktop.frameOf(b), cTile = desktop.frameOf(c);
    ASSERT_LT(aTile.maxX(), 1440);
    ASSERT_GE(bTile.x, 1440);

    // All three wait at the spot on the right-most screen, yet each returns to its display
    // and its tile.
    showWorkspace(2);
    ASSERT_TRUE(isParked(a));
    showWorkspace(1);
    EXPECT_EQ(desktop.frameOf(a), aTile);
    EXPECT_EQ(desktop.frameOf(b), bTile);
    EXPECT_EQ(desktop.frameOf(c), cTile);
    // The trip back moved them: recorded as changed frames.
    EXPECT_EQ(idsOf(recordsOf(Kind::framesChanged).back()), (std::vector<WindowID>{idOf(a), idOf(b), idOf(c)}));
}

// Parked from a screen that is gone, a window comes back onto a remaining one, whole: moved,
// and shrunk where its frame is larger than that screen's usable area.
TEST_F(ParkingTest, WindowsOfARemovedScreenComeBackOntoARemainingOne) {
    desktop.setScreens({SimDesktop::screen(primary, "Built-in Display", 0, 25),
                        SimDesktop::screen({1440, 0, 1920, 1080}, "Studio Display", 7)},
                       false);
    const pid_t app = desktop.addApplication("Editor");
    open(app, {100, 100, 600, 400});
    const auto b = open(app, {1600, 100, 600, 400});
    startEngine();
    const Rect tile = desktop.frameOf(b);
    ASSERT_GE(tile.x, 1440);
    moveToWorkspace(b, 2);
    relayout();
    ASSERT_TRUE(isParked(b));

    desktop.setScreens({SimDesktop::screen(primary, "Built-in Display", 0, 25)});
    clock.advance(Duration(0.6));
    engine->stop();
    const Rect frame = desktop.frameOf(b);
    EXPECT_FALSE(isParked(b));
    EXPECT_EQ(frame.size(), (Size{tile.width, primaryUsable.height}));
    EXPECT_EQ(frame.intersection(primaryUsable), frame);
}

}  // namespace

namespace {

// Narrow tiles of a crowded layout start a few points left of the right screen edge: they
// are on screen, and a workspace switch hides them like every other window.
TEST_F(ParkingTest, NarrowTilesAtTheRightScreenEdgeAreHiddenToo) {
    desktop.setScreens({SimDesktop::screen({0, 0, 1920, 1080}, "Display")});
    const pid_t app = desktop.addApplication("Terminal");
    std::vector<ElementRef> windows;
    for (int i = 0; i < 50; ++i) windows.push_back(open(app));
    startEngine();
    relayout();
    const bool someTileNearTheEdge = std::any_of(windows.begin(), windows.end(), [&](ElementRef w) {
        return desktop.frameOf(w).minX() >= 1920 - 40 && desktop.frameOf(w).minX() < 1920;
    });
    ASSERT_TRUE(someTileNearTheEdge) << "the fixture no longer has tiles by the right edge";
    engine->clearHistory();

    showWorkspace(2);
    const Point spot = ParkingSpot::origin(screenFrames());
    for (auto w : windows) EXPECT_EQ(desktop.frameOf(w).origin(), spot) << desktop.frameOf(w);
    auto parked = recordsOf(Kind::parked);
    ASSERT_EQ(parked.size(), 1u);
    EXPECT_EQ(parked[0].windows.size(), windows.size());
}

// A desktop that hides windows sent off screen itself (as under X11) says so; the engine
// takes its word for it wherever the window answers to be.
TEST_F(ParkingTest, AWindowTheDesktopSaysItParkedCountsAsParked) {
    desktop.setHidesParkedWindows(true);
    const pid_t app = desktop.addApplication("Editor");
    const auto a = open(app, {0, 25, 700, 800});
    const auto b = open(app, {720, 25, 700, 800});
    startEngine();
    relayout();
    const Rect tileB = desktop.frameOf(b);
    engine->clearHistory();
    showWorkspace(2);
    ASSERT_TRUE(desktop.parkedOf(a));
    ASSERT_TRUE(desktop.minimizedOf(a));
    // The history tells what was done: minimized, though the strategy says off screen.
    auto parked = recordsOf(Kind::parked);
    ASSERT_EQ(parked.size(), 1u);
    EXPECT_EQ(parked[0].detail, std::optional<std::string>("minimiert"));
    // A second screen moves the spot: the parked windows follow it, nothing is recorded anew.
    engine->clearHistory();
    desktop.setScreens({SimDesktop::screen({0, 0, 1440, 900}, "Built-in Display", 0, 25),
                        SimDesktop::screen({1440, 0, 1920, 1080}, "Studio Display", 7)});
    relayout();
    const Point spot = ParkingSpot::origin(screenFrames());
    EXPECT_EQ(desktop.position(a), std::optional<Point>(spot));
    EXPECT_TRUE(recordsOf(Kind::parked).empty());
    // Quitting shows them again, b at the frame it had before it was hidden.
    engine->stop();
    EXPECT_FALSE(desktop.parkedOf(b));
    EXPECT_FALSE(desktop.minimizedOf(b));
    EXPECT_EQ(desktop.frameOf(b), tileB);
}

// The window manager does not show a window the engine un-minimized. While the window
// carries the desktop's hidden mark it is still on its way back (the desktop keeps asking),
// whatever the wait: it keeps its tile. Once the mark is gone while it reads minimized (the
// user minimized it), it counts as minimized when the wait ends: its tile is given to the
// others and later switches neither hide nor show it again.
class StuckReturnTest : public ParkingTest, public ::testing::WithParamInterface<bool> {};

TEST_P(StuckReturnTest, AWindowLeftMinimizedAfterItsReturnIsTheUsersOnlyOnceItsMarkIsGone) {
    const bool userTookIt = GetParam();
    const pid_t app = desktop.addApplication("Editor");
    open(app);
    const auto stuck = open(app);
    startEngine();
    useStrategy(HideStrategy::minimize);
    showWorkspace(2);
    ASSERT_TRUE(desktop.minimizedOf(stuck));
    desktop.setIgnoresWrites(stuck, true);
    showWorkspace(1);
    ASSERT_TRUE(desktop.minimizedOf(stuck));
    ASSERT_TRUE(desktop.hiddenMarkOf(stuck));
    tick();
    EXPECT_TRUE(engine->currentFrames().contains(idOf(stuck))) << "still on its way back";
    if (userTookIt) desktop.userMinimize(stuck, true);

    for (int i = 0; i < 4; ++i) tick();  // longer than the wait for a return
    EXPECT_EQ(engine->currentFrames().contains(idOf(stuck)), !userTookIt);
    EXPECT_EQ(engine->currentFrames().size(), userTookIt ? 1u : 2u);
    if (!userTookIt) return;
    desktop.clearWrites();
    showWorkspace(2);
    showWorkspace(1);
    EXPECT_TRUE(desktop.writes(stuck).empty()) << desktop.writeKinds(stuck);
}

INSTANTIATE_TEST_SUITE_P(MarkedOrTakenByTheUser, StuckReturnTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "MinimizedByTheUser" : "StillMarked"; });

// A window manager slower than the engine's wait for a return (as X11 window managers under
// load are) shows the windows long after the engine asked: until it has, each carries the
// desktop's hidden mark, so past the wait it is still on its way back and keeps its tile.
// Once shown it is in its tile, unmarked. Either way of hiding, on a desktop that hides
// parked windows itself. Waits for the simulated clock, moved on past the engine's wait and
// then past the window manager's delay.
class LateReturnTest : public ParkingTest, public ::testing::WithParamInterface<HideStrategy> {};

TEST_P(LateReturnTest, AWindowShownAfterTheWaitKeepsItsMarkAndItsTileUntilThen) {
    const Duration late{5};
    desktop.setHidesParkedWindows(true);
    const pid_t app = desktop.addApplication("Editor");
    const std::vector<ElementRef> windows{open(app, {0, 25, 700, 800}), open(app, {720, 25, 700, 800})};
    startEngine();
    useStrategy(GetParam());
    relayout();
    desktop.setWindowManagerDelay(late);
    showWorkspace(2);
    clock.advance(late);
    for (auto w : windows) ASSERT_TRUE(desktop.minimizedOf(w)) << "not hidden";

    showWorkspace(1);
    tick();  // laid out by the switch itself; a supervision pass changes nothing
    const auto tiles = engine->currentFrames();
    ASSERT_EQ(tiles.size(), 2u);
    for (int i = 0; i < 3; ++i) tick();  // longer than the wait for a return, shorter than the delay
    for (auto w : windows) {
        ASSERT_TRUE(desktop.minimizedOf(w)) << "shown before the window manager's delay";
        EXPECT_TRUE(desktop.hiddenMarkOf(w)) << "unmarked before it was shown";
    }
    EXPECT_EQ(engine->currentFrames(), tiles) << "a window on its way back lost its tile";

    clock.advance(late);
    for (auto w : windows) {
        EXPECT_FALSE(desktop.minimizedOf(w));
        EXPECT_FALSE(desktop.hiddenMarkOf(w)) << "still marked once shown";
        EXPECT_EQ(desktop.frameOf(w), tiles.at(idOf(w)));
    }
    EXPECT_EQ(engine->currentFrames(), tiles);
}

INSTANTIATE_TEST_SUITE_P(Strategies, LateReturnTest, ::testing::Values(HideStrategy::offscreen, HideStrategy::minimize),
                         [](const auto& info) { return std::string(configToken(info.param)); });

// Quitting waits (a bounded while) for a window manager that shows windows late, and leaves
// no shown window off every screen.
TEST_F(ParkingTest, QuitWaitsForTheWindowManagerAndLeavesNoWindowOffScreen) {
    desktop.setHidesParkedWindows(true);
    desktop.setWindowManagerDelay(Duration(0.5));
    const pid_t app = desktop.addApplication("Editor");
    const auto a = open(app, {0, 25, 700, 800});
    const auto b = open(app, {720, 25, 700, 800});
    startEngine();
    moveToWorkspace(b, 2);
    relayout();
    clock.advance(Duration(1));
    ASSERT_TRUE(desktop.minimizedOf(b));
    desktop.userMove(a, {5000, 3000, 700, 800});  // lost beyond the screens

    engine->stop();
    EXPECT_FALSE(desktop.minimizedOf(b)) << "shown before quitting ends";
    EXPECT_FALSE(desktop.frameOf(a).intersection(primary).isEmpty()) << desktop.frameOf(a);
}

// A window manager busy animating a window it shows again may lose the move sent with it:
// once the window reads shown elsewhere, the move is sent once more. A window that arrived
// where it was sent is written nothing more.
TEST_F(ParkingTest, AMoveLostWhileAWindowWasShownAgainIsSentOnceMore) {
    desktop.setHidesParkedWindows(true);
    desktop.setWindowManagerDelay(Duration(0.3));
    const pid_t app = desktop.addApplication("Editor");
    const auto a = open(app, {0, 25, 700, 800});
    const auto b = open(app, {720, 25, 700, 800});
    const auto newcomer = open(app, {100, 100, 400, 300});
    startEngine();
    moveToWorkspace(newcomer, 2);
    relayout();
    clock.advance(Duration(1));
    showWorkspace(2);
    clock.advance(Duration(1));
    ASSERT_TRUE(desktop.minimizedOf(a));
    // The newcomer joins workspace 1 in front while it is hidden: every tile there moves.
    changeState([&](WorkspaceState& s) {
        s.remove(idOf(newcomer));
        s.insert(idOf(newcomer), 1, false, WorkspaceState::InsertPosition::front);
    });
    desktop.setLosesMovesOfMinimizedWindows(true);
    showWorkspace(1);
    const auto tiles = engine->currentFrames();
    ASSERT_EQ(tiles.size(), 3u);
    for (auto window : {a, b})
        ASSERT_NE(desktop.frameOf(window).origin(), tiles.at(idOf(window)).origin()) << "the move was lost";

    desktop.clearWrites();
    clock.advance(Duration(0.4));  // shown by now
    ASSERT_FALSE(desktop.minimizedOf(a));
    tick();
    for (auto window : {a, b}) EXPECT_EQ(desktop.frameOf(window), tiles.at(idOf(window)));
    EXPECT_EQ(desktop.frameOf(newcomer), tiles.at(idOf(newcomer)));
    EXPECT_EQ(desktop.writeKinds(a), "position,size,position");
    EXPECT_EQ(desktop.writeKinds(newcomer), "") << "never hidden, never lost";
    desktop.clearWrites();
    for (int i = 0; i < 4; ++i) tick();
    EXPECT_TRUE(desktop.writes().empty()) << "sent once, not again";
}

// Switching back and forth writes no memo: a hidden tiled window keeps the tile it had,
// also where the application keeps a size of its own.
TEST_F(ParkingTest, SwitchingWorkspacesRewritesNoMemo) {
    const pid_t app = desktop.addApplication("Editor");
    auto spec = SimWindowSpec::at({0, 25, 700, 800});
    spec.fixedSize = Size{500, 400};
    const auto stubborn = desktop.addWindow(app, spec);
    open(app, {720, 25, 700, 800});
    startEngine();
    showWorkspace(2);
    showWorkspace(1);
    const auto memo = desktop.memoOf(stubborn);
    ASSERT_TRUE(memo.has_value());
    const auto writes = desktop.memoWrites();
    for (int i = 0; i < 3; ++i) {
        showWorkspace(2);
        showWorkspace(1);
    }
    EXPECT_EQ(desktop.memoWrites(), writes);
    EXPECT_EQ(desktop.memoOf(stubborn), memo);
}

}  // namespace

// A window manager working off a backlog carries out a move it was asked for long before,
// after the quit's wait for the windows shown again: the last look comes once it has caught
// up, and no shown window is left off every screen. (The window manager here moves windows
// wherever it is asked, off the screens too.)
TEST_F(ParkingTest, QuitsLastLookComesOnceTheWindowManagerHasCaughtUp) {
    const pid_t app = desktop.addApplication("Editor");
    const auto a = open(app, {0, 25, 700, 800});
    const auto b = open(app, {720, 25, 700, 800});
    startEngine();
    moveToWorkspace(b, 2);
    relayout();
    ASSERT_TRUE(isParked(b));
    // Asked long ago, carried out a second from now: until then `a` reads as in its tile, so
    // quitting has nothing to write to it.
    desktop.setMoveDelay(Duration(1));
    desktop.setPosition(a, Point{0, 1300});
    ASSERT_FALSE(desktop.frameOf(a).intersection(primary).isEmpty());

    engine->stop();
    clock.advance(Duration(5));
    EXPECT_FALSE(isParked(b));
    EXPECT_FALSE(desktop.frameOf(a).intersection(primary).isEmpty()) << desktop.frameOf(a);
}
