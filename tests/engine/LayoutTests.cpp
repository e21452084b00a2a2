/*
 * Tests one layout pass of the engine over the in-memory desktop through the WindowFlowFixture.
 * Windows are opened and the engine is started, which lays them out once under the startup source.
 * Then the model or configuration is changed and relayout() runs under a chosen source,
 * stabilising or not. Checks cover the frames and the order of writes each window gets, the
 * engine's current frame map, "layout" log lines, and masterChanged and framesChanged records in
 * history. Stabilising passes, the centered layout's per-display right-column counts, fullscreen,
 * empty workspaces with parking, and the preconditions that stop a pass are each covered.
 */
#include <gtest/gtest.h>

#include "LayoutTestAccess.hpp"
#include "core/display/ParkingSpot.hpp"

using namespace mosaro;
using namespace mosaro::platform;
using namespace mosaro::platform::sim;
using mosaro::testing::WindowFlowFixture;
using Kind = WindowOperation::Kind;

namespace {

// Padding around the window id in the expected "master changed" log lines; the lines match only
// with exactly this spacing.
const std::string seventeen(17, ' ');

class LayoutTest : public WindowFlowFixture {
protected:
    // Counts "layout" log lines that begin with the prefix; rfind at position 0 is a starts-with
    // test.
    std::size_t linesStartingWith(std::string_view prefix) const {
        std::size_t n = 0;
        for (const auto& line : linesOf("layout"))
            if (line.rfind(prefix, 0) == 0) ++n;
        return n;
    }
    // A move by the user, which a later pass must put right or, when stabilising, keep.
    void moveTo(ElementRef element, const Rect& frame) { desktop.userMove(element, frame); }
};

TEST_F(LayoutTest, PassWritesEveryFrameAndRecordsWhatChanged) {
    const pid_t app = desktop.addApplication("Editor");
    const auto a = open(app, {0, 25, 700, 800});
    const auto b = open(app, {720, 25, 700, 800});
    startEngine();
    const WindowID w1 = idOf(a), w2 = idOf(b);
    const auto expected = expectedFrames(LayoutKind::dwindle, {w1, w2}, primaryUsable);
    EXPECT_EQ(desktop.frameOf(a), expected.at(w1));
    EXPECT_EQ(desktop.frameOf(b), expected.at(w2));
    // Each tiled window gets position, then size, then position again.
    EXPECT_EQ(desktop.writeKinds(a), "position,size,position");
    EXPECT_EQ(engine->currentFrames(), (std::map<WindowID, Rect>(expected.begin(), expected.end())));

    // The first pass logs a master change from none to w1 but records no masterChanged; its only
    // record is framesChanged, under the startup source, listing both windows.
    EXPECT_EQ(count("applyLayout: 2 tiled on 1 display(s), ws 1, layouts dwindle"), 1u);
    EXPECT_EQ(count("master changed: \u2014 \u2192" + seventeen + "w1" + seventeen + "(Editor)"), 1u);
    EXPECT_TRUE(recordsOf(Kind::masterChanged).empty());
    auto frames = recordsOf(Kind::framesChanged);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].operation, WindowOperation::framesChanged(false));
    EXPECT_EQ(frames[0].source, OperationSource::startup);
    EXPECT_EQ(idsOf(frames[0]), (std::vector<WindowID>{w1, w2}));
    EXPECT_EQ(frames[0].detail, std::optional<std::string>("Layout dwindle \u00b7 Arbeitsfl\u00e4che 1"));

    // Nothing changed: every frame is written again, nothing recorded.
    desktop.clearWrites();
    // Frames that already match are written again, but no new record or master line is added.
    relayout();
    EXPECT_EQ(desktop.writeKinds(a), "position,size,position");
    EXPECT_EQ(desktop.writeKinds(b), "position,size,position");
    EXPECT_EQ(recordsOf(Kind::framesChanged).size(), 1u);
    EXPECT_EQ(linesStartingWith("master changed: "), 1u);

    // A new master: logged with the previous one and recorded under the running source.
    changeState([&](WorkspaceState& s) { s.swapWithMaster(w2); });
    // Swapping w2 into the master slot logs the change with w1 as the previous master. The
    // masterChanged and framesChanged records both carry the running source, masterMenu.
    relayout(OperationSource::masterMenu);
    EXPECT_EQ(count("master changed: w1 \u2192" + seventeen + "w2" + seventeen + "(Editor)"), 1u);
    auto master = recordsOf(Kind::masterChanged);
    ASSERT_EQ(master.size(), 1u);
    EXPECT_EQ(idsOf(master[0]), std::vector<WindowID>{w2});
    EXPECT_EQ(master[0].detail, std::optional<std::string>("vorher w1"));
    EXPECT_EQ(master[0].source, OperationSource::masterMenu);
    EXPECT_EQ(recordsOf(Kind::framesChanged).back().source, OperationSource::masterMenu);
}

TEST_F(LayoutTest, MovesOfAtMostTwoPointsAreNotRecorded) {
    const pid_t app = desktop.addApplication("Editor");
    const auto a = open(app);
    const auto b = open(app);
    startEngine();
    const Rect tile = desktop.frameOf(a);
    engine->clearHistory();

    // x, y and width each off by 2 points: no framesChanged is recorded, yet the tile is still
    // written back.
    moveTo(a, {tile.x + 2, tile.y - 2, tile.width + 2, tile.height});
    desktop.clearWrites();
    relayout();
    EXPECT_TRUE(recordsOf(Kind::framesChanged).empty());
    EXPECT_EQ(desktop.frameOf(a), tile);  // written back all the same

    // A width 3 points short goes past the limit, so one record is made, naming only a.
    moveTo(a, {tile.x, tile.y, tile.width - 3, tile.height});
    relayout();
    auto frames = recordsOf(Kind::framesChanged);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(idsOf(frames[0]), std::vector<WindowID>{idOf(a)});
    (void)b;
}

TEST_F(LayoutTest, StabilisingPassKeepsWindowsInTheirTiles) {
    const pid_t app = desktop.addApplication("Editor");
    const auto a = open(app, {0, 25, 700, 800});
    const auto b = open(app, {720, 25, 700, 800});
    startEngine();
    const WindowID w1 = idOf(a), w2 = idOf(b);
    const Rect left = desktop.frameOf(a), right = desktop.frameOf(b);
    engine->clearHistory();

    // The user swaps the two windows.
    moveTo(a, right);
    moveTo(b, left);
    relayout(OperationSource::windowAppeared, true);
    EXPECT_EQ(desktop.frameOf(a), right);
    EXPECT_EQ(desktop.frameOf(b), left);
    EXPECT_EQ(model().activeWindows(), (std::vector<WindowID>{w2, w1}));
    EXPECT_EQ(count("layout stabilised on display 0: 2 windows re-paired with their tiles"), 1u);
    EXPECT_TRUE(recordsOf(Kind::framesChanged).empty());

    // Without stabilising the list order decides again.
    moveTo(a, left);
    moveTo(b, right);
    relayout();
    EXPECT_EQ(desktop.frameOf(a), right);
    EXPECT_EQ(desktop.frameOf(b), left);
    auto frames = recordsOf(Kind::framesChanged);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].operation, WindowOperation::framesChanged(false));
    EXPECT_EQ(count("layout stabilised on display 0: 2 windows re-paired with their tiles"), 1u);
}

TEST_F(LayoutTest, StabilisingMasterLayoutNeverMovesTheMaster) {
    const pid_t app = desktop.addApplication("Editor");
    const auto a = open(app);
    const auto b = open(app);
    const auto c = open(app);
    startEngine();
    configure([](MosaroConfig& config) { config.general.layout = LayoutKind::master; });
    relayout();
    const Rect masterSlot = desktop.frameOf(a), upper = desktop.frameOf(b), lower = desktop.frameOf(c);

    // The master dragged onto the lower stack tile, the lower window into the master slot,
    // the upper window left where it is.
    moveTo(a, lower);
    // After the drag, the stabilising pass still puts a back in the master slot and keeps it first
    // in the list; b, left alone, stays in the upper tile.
    moveTo(c, masterSlot);
    relayout(OperationSource::dockChanged, true);
    EXPECT_EQ(desktop.frameOf(a), masterSlot);
    EXPECT_EQ(model().activeWindows().front(), idOf(a));
    EXPECT_EQ(desktop.frameOf(b), upper);
}

TEST_F(LayoutTest, CenteredRightCountsArePlannedOnceAndReused) {
    desktop.setScreens({SimDesktop::screen({0, 0, 1440, 900}, "Built-in Display", 0, 25),
                        SimDesktop::screen({1440, 0, 1920, 1080}, "Studio Display", 7)},
                       false);
    const pid_t app = desktop.addApplication("Editor");
    std::vector<ElementRef> left, right;
    for (int i = 0; i < 3; ++i) left.push_back(open(app, {100.0 + 10 * i, 100, 600, 400}));
    for (int i = 0; i < 3; ++i) right.push_back(open(app, {1600.0 + 10 * i, 100, 600, 400}));
    auto& e = startEngine();
    // Dwindle put both stack windows right of the centre; one goes left on each display.
    moveTo(left[2], {50, 300, 400, 300});
    moveTo(right[2], {1500, 300, 400, 300});
    configure([](MosaroConfig& config) { config.general.layout = LayoutKind::centered; });
    relayout();
    EXPECT_EQ(LayoutTestAccess::centeredRightCounts(e), (std::map<std::int64_t, std::int64_t>{{0, 1}, {1, 1}}));
    EXPECT_EQ(linesStartingWith("centered columns kept"), 0u);  // the plan kept the list order

    // On both displays the user swaps the two stack windows between the columns: a
    // stabilising pass plans afresh and keeps them where they are.
    for (auto* list : {&left, &right}) {
        const Rect r = desktop.frameOf((*list)[1]), l = desktop.frameOf((*list)[2]);
        moveTo((*list)[1], l);
        moveTo((*list)[2], r);
    }
    engine->clearHistory();
    relayout(OperationSource::windowAppeared, true);
    EXPECT_EQ(count("centered columns kept on display 0: 1 right, 1 left"), 1u);
    EXPECT_EQ(count("centered columns kept on display 1: 1 right, 1 left"), 1u);
    EXPECT_EQ(model().activeWindows(), (std::vector<WindowID>{idOf(left[0]), idOf(left[2]), idOf(left[1]),
                                                              idOf(right[0]), idOf(right[2]), idOf(right[1])}));
    EXPECT_TRUE(recordsOf(Kind::framesChanged).empty());

    // Same windows, not stabilising: both counts reused, nothing reordered.
    const auto order = model().activeWindows();
    // A normal pass over the same windows reuses both counts: no new "kept" line, the order stays,
    // and no record is made.
    relayout();
    EXPECT_EQ(linesStartingWith("centered columns kept"), 2u);
    EXPECT_EQ(model().activeWindows(), order);
    EXPECT_TRUE(recordsOf(Kind::framesChanged).empty());

    // Another layout on display 1 drops its count; coming back plans afresh.
    const std::string key = e.displays->at(1).key;
    // Display 1 switched to dwindle loses its entry, leaving {0: 1}, and the record's detail names
    // each display's layout.
    configure([&](MosaroConfig& config) { config.displayLayouts[key] = LayoutKind::dwindle; });
    relayout();
    EXPECT_EQ(LayoutTestAccess::centeredRightCounts(e), (std::map<std::int64_t, std::int64_t>{{0, 1}}));
    EXPECT_EQ(recordsOf(Kind::framesChanged).back().detail,
              std::optional<std::string>("Layout 0=centered 1=dwindle \u00b7 Arbeitsfl\u00e4che 1"));
    // Planned afresh from where dwindle put them: both stack windows right of the centre.
    configure([&](MosaroConfig& config) { config.displayLayouts.erase(key); });
    // With the override removed, display 1 is planned from dwindle's placement, which put both
    // stack windows right, so its count becomes 2.
    relayout();
    EXPECT_EQ(LayoutTestAccess::centeredRightCounts(e), (std::map<std::int64_t, std::int64_t>{{0, 1}, {1, 2}}));
}

TEST_F(LayoutTest, FullscreenWindowAloneTakesTheWholeScreen) {
    const pid_t app = desktop.addApplication("Editor");
    const auto a = open(app);
    const auto b = open(app);
    const auto c = open(app);
    startEngine();
    changeState([&](WorkspaceState& s) { s.toggleFullscreen(idOf(b)); });
    desktop.clearWrites();
    relayout();
    // A tiled fullscreen window gets the whole screen, menu bar included. The other two get no
    // writes, and the frame map holds only b, although the pass still counts three tiled.
    EXPECT_EQ(desktop.frameOf(b), primary);
    EXPECT_TRUE(desktop.writes(a).empty());
    EXPECT_TRUE(desktop.writes(c).empty());
    EXPECT_EQ(engine->currentFrames(), (std::map<WindowID, Rect>{{idOf(b), primary}}));
    EXPECT_EQ(count("applyLayout: 3 tiled on 1 display(s), ws 1, layouts dwindle"), 2u);

    // A floating fullscreen window is not tiled: the others are laid out as usual.
    changeState([&](WorkspaceState& s) { s.toggleFloating(idOf(b)); });
    // Once floating, b is no longer tiled, and a and c get dwindle's two tiles on the usable area.
    relayout();
    const auto expected = expectedFrames(LayoutKind::dwindle, {idOf(a), idOf(c)}, primaryUsable);
    EXPECT_EQ(desktop.frameOf(a), expected.at(idOf(a)));
    EXPECT_EQ(desktop.frameOf(c), expected.at(idOf(c)));
    EXPECT_EQ(engine->currentFrames().size(), 2u);
}

TEST_F(LayoutTest, EmptyWorkspacePassStillParksAndForgetsFrames) {
    const pid_t app = desktop.addApplication("Editor");
    const auto a = open(app);
    startEngine();
    // Workspace 2 has no windows. The pass still runs with 0 tiled: it clears the frame map and
    // parks a, which belongs to workspace 1, off the screens, and it adds no master line.
    changeState([](WorkspaceState& s) { s.switchTo(WorkspaceTarget::index(2)); });
    relayout();
    EXPECT_TRUE(engine->currentFrames().empty());
    EXPECT_EQ(count("applyLayout: 0 tiled on 1 display(s), ws 2, layouts dwindle"), 1u);
    EXPECT_TRUE(ParkingSpot::isParked(desktop.frameOf(a), std::vector<Rect>{primary}));
    EXPECT_EQ(linesStartingWith("master changed: "), 1u);  // only the first pass's
}

TEST_F(LayoutTest, PreconditionsStopThePassBeforeAnything) {
    const pid_t app = desktop.addApplication("Editor");
    open(app);
    auto& e = startEngine();
    const auto frames = e.currentFrames();
    const auto passes = linesStartingWith("applyLayout: ");
    desktop.clearWrites();

    // Without accessibility access, or with no screens, the pass stops before anything: no writes,
    // no "applyLayout" line, and the frame map stays as it was.
    e.accessibilityGranted.set(false);
    relayout();
    e.accessibilityGranted.set(true);
    desktop.setScreens({}, false);
    relayout();
    EXPECT_TRUE(desktop.writes().empty());
    EXPECT_EQ(linesStartingWith("applyLayout: "), passes);
    EXPECT_EQ(e.currentFrames(), frames);
}

}  // namespace
