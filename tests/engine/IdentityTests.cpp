// A window's membership (workspace, floating state, place in the list) outlives the window
// manager and the engine itself: what a restart needs is kept with the window on the
// desktop, and a window the engine hid stays the engine's to show again.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <ostream>

#include "LayoutTestAccess.hpp"
#include "core/display/ParkingSpot.hpp"

using namespace mosaro;
using namespace mosaro::platform;
using namespace mosaro::platform::sim;
using mosaro::testing::WindowFlowFixture;
using HideStrategy = MosaroConfig::HideStrategy;

namespace {

class IdentityTest : public WindowFlowFixture {
protected:
    // Four windows of one application: on workspace 1 `a`, `floater` (floating) and `tiny`
    // (tiled smaller than a new window may be), in the order b-a-tiny after a swap; `away`
    // on workspace 2, hidden.
    void arrange(HideStrategy strategy) {
        app = desktop.addApplication("Editor");
        a = open(app, {0, 30, 700, 500});
        floater = open(app, {50, 60, 700, 500});
        tiny = open(app, {80, 90, 700, 500});
        away = open(app, {100, 120, 700, 500});
        startEngine();
        awayShownAt = desktop.frameOf(away);  // its tile, before it is hidden
        configure([&](MosaroConfig& c) { c.general.hideStrategy = strategy; });
        changeState([&](WorkspaceState& s) {
            s.toggleFloating(idOf(floater));
            s.remove(idOf(away));
            s.insert(idOf(away), 2, false, WorkspaceState::InsertPosition::back);
            s.swap(idOf(a), idOf(tiny));
        });
        relayout();
        desktop.userMove(tiny, {80, 90, 60, 40});  // the window manager let it shrink and keeps it so
        desktop.setIgnoresWrites(tiny, true);
        relayout();
        ASSERT_EQ(desktop.frameOf(tiny).size(), (Size{60, 40}));
        ASSERT_TRUE(hidden(away));
    }
    bool hidden(ElementRef w) {
        std::vector<Rect> screens;
        for (const auto& s : desktop.screens()) screens.push_back(s.frame);
        return desktop.minimizedOf(w) || desktop.parkedOf(w) || ParkingSpot::isParked(desktop.frameOf(w), screens);
    }
    // Where each window is in the model, by element: workspace and position in its list,
    // and whether it floats.
    struct Membership {
        std::int64_t workspace = 0;
        std::size_t position = 0;
        bool floating = false;
        bool operator==(const Membership&) const = default;
        friend std::ostream& operator<<(std::ostream& os, const Membership& m) {
            return os << "workspace " << m.workspace << " #" << m.position << (m.floating ? " floating" : "");
        }
    };
    std::map<std::uint64_t, Membership> membership() const {
        std::map<std::uint64_t, Membership> out;
        for (const auto& [workspace, list] : model().windowsByWorkspace)
            for (std::size_t i = 0; i < list.size(); ++i)
                if (auto w = engine->registry()[list[i]])
                    out[w->element().value] = Membership{workspace, i, model().floating.contains(list[i])};
        return out;
    }
    void crash() {
        // Killed: no stop, nothing shown again, nothing released.
        engine.reset();
    }

    pid_t app = 0;
    ElementRef a, floater, tiny, away;
    Rect awayShownAt;
};

TEST_F(IdentityTest, ARestartAfterACrashTakesEveryWindowBackAsItWas) {
    for (auto strategy : {HideStrategy::offscreen, HideStrategy::minimize}) {
        SCOPED_TRACE(std::string(configToken(strategy)));
        desktop.setHidesParkedWindows(strategy == HideStrategy::offscreen);
        arrange(strategy);
        const auto before = membership();
        ASSERT_EQ(before.size(), 4u);
        crash();
        log.clear();

        startEngine();
        EXPECT_EQ(membership(), before);  // the small window too, the hidden one on workspace 2
        EXPECT_EQ(count("Re-adopted 4 window(s) from their memos (workspace, floating, place)."), 1u);
        EXPECT_TRUE(hidden(away));
        EXPECT_FALSE(hidden(a));

        // The window hidden by the run that crashed is this run's to show again.
        engine->stop();
        EXPECT_FALSE(hidden(away));
        EXPECT_EQ(desktop.frameOf(away), awayShownAt);
        for (auto w : {a, floater, tiny, away}) EXPECT_FALSE(desktop.memoOf(w)) << "quitting leaves no memo";

        engine.reset();
        for (auto w : {a, floater, tiny, away}) desktop.closeWindow(w);
        desktop.terminateApplication(app);
    }
}

TEST_F(IdentityTest, WithoutAMemoASmallWindowIsStillTurnedAway) {
    app = desktop.addApplication("Editor");
    open(app, {0, 30, 700, 500});
    const auto small = open(app, {80, 90, 60, 40});
    startEngine();
    EXPECT_FALSE(windowOf(small));
}

TEST_F(IdentityTest, WhileNoWindowManagerRunsEveryWindowKeepsItsMembership) {
    desktop.setHidesParkedWindows(true);
    arrange(HideStrategy::minimize);
    const auto before = membership();
    const auto ids = engine->registry().all();

    desktop.setWindowManager(std::nullopt);
    for (int i = 0; i < 3; ++i) tick();
    EXPECT_EQ(membership(), before);

    // The one that starts shows the hidden window (X maps every window of a window manager
    // that ends): it is hidden again, and every window keeps its identifier.
    desktop.userMinimize(away, false);
    desktop.setWindowManager(7);
    tick();
    EXPECT_EQ(membership(), before);
    EXPECT_EQ(engine->registry().all(), ids);
    EXPECT_TRUE(hidden(away));
    engine->stop();
    EXPECT_FALSE(hidden(away));
}

TEST_F(IdentityTest, AWindowManagerThatListsTheWindowsAnewGetsThemBackAsTheyWere) {
    for (auto strategy : {HideStrategy::offscreen, HideStrategy::minimize}) {
        SCOPED_TRACE(std::string(configToken(strategy)));
        desktop.setHidesParkedWindows(true);
        arrange(strategy);
        const auto before = membership();

        // Replaced live: the new one lists no window at first, then all of them.
        desktop.setWindowManager(9, false);
        tick();
        EXPECT_EQ(engine->registry().count(), 0u);
        desktop.setWindowManager(9, true);
        tick();
        EXPECT_EQ(membership(), before);
        EXPECT_TRUE(hidden(away));
        EXPECT_FALSE(hidden(tiny));

        // Gone from the registry once more, the hidden window is still shown by quitting.
        desktop.setWindowManager(10, false);
        tick();
        ASSERT_EQ(engine->registry().count(), 0u);
        engine->stop();
        EXPECT_FALSE(hidden(away)) << "shown although the registry no longer knew it";
        EXPECT_EQ(desktop.frameOf(away), awayShownAt);
        EXPECT_FALSE(desktop.hiddenMarkOf(away));

        engine.reset();
        desktop.setWindowManager(0);
        for (auto w : {a, floater, tiny, away}) desktop.closeWindow(w);
        desktop.terminateApplication(app);
    }
}

// The same while another workspace than the first is shown: each window goes back to the
// workspace its memo names, the first one's too, and none to the one on the screen.
TEST_F(IdentityTest, AWindowManagerReplacedWhileAnotherWorkspaceIsShownGivesEachWindowItsOwnBack) {
    desktop.setHidesParkedWindows(true);
    arrange(HideStrategy::minimize);
    changeState([](WorkspaceState& s) { s.switchTo(WorkspaceTarget::index(3)); });
    relayout();
    ASSERT_EQ(model().activeWorkspace, 3);
    const auto before = membership();
    ASSERT_EQ(before.at(a.value).workspace, 1);
    ASSERT_EQ(before.at(away.value).workspace, 2);

    desktop.setWindowManager(9, false);
    tick();
    ASSERT_EQ(engine->registry().count(), 0u);
    desktop.setWindowManager(9, true);
    tick();
    EXPECT_EQ(model().activeWorkspace, 3);
    EXPECT_EQ(membership(), before);
    for (auto w : {a, floater, away}) EXPECT_TRUE(hidden(w)) << "shown on the workspace of another";
}

}  // namespace

// Killed, then started with rules that name windows it managed: the rules decide, the memos
// restore only what they leave open. A window under an `ignore` rule is let go (its memo
// removed, shown again where it was hidden from); one under a `float` rule floats; one under
// a `workspace` rule goes to the workspace the rule names, not to the one it was on.
TEST_F(IdentityTest, TheRulesBeatTheMemosOfAKilledRun) {
    desktop.setHidesParkedWindows(true);
    app = desktop.addApplication("Editor");
    const pid_t viewer = desktop.addApplication("Viewer");
    const pid_t mail = desktop.addApplication("Mail");
    a = open(app, {0, 30, 700, 500});
    const auto shown = open(viewer, {50, 60, 700, 500});
    away = open(viewer, {100, 120, 700, 500});
    const auto letter = open(mail, {150, 180, 700, 500});
    startEngine();
    changeState([&](WorkspaceState& s) {
        s.remove(idOf(away));
        s.insert(idOf(away), 2, false, WorkspaceState::InsertPosition::back);
    });
    relayout();
    ASSERT_TRUE(hidden(away));
    ASSERT_FALSE(hidden(letter));
    const auto hiddenFrom = desktop.hiddenMarkOf(away);
    ASSERT_TRUE(hiddenFrom);
    for (auto w : {a, shown, away, letter}) ASSERT_TRUE(desktop.memoOf(w));
    crash();

    std::ofstream(configDirectory / "mosaro.conf")
        << "windowrule = ignore, Viewer\nwindowrule = float, Editor\nwindowrule = workspace, Mail, 3\n";
    startEngine();
    EXPECT_FALSE(windowOf(shown));
    EXPECT_FALSE(windowOf(away));
    EXPECT_FALSE(desktop.memoOf(shown));
    EXPECT_FALSE(desktop.memoOf(away));
    EXPECT_FALSE(hidden(away));
    EXPECT_EQ(desktop.frameOf(away), *hiddenFrom);
    ASSERT_TRUE(windowOf(a));
    ASSERT_TRUE(windowOf(letter));
    EXPECT_EQ(membership(), (std::map<std::uint64_t, Membership>{{a.value, {1, 0, true}}, {letter.value, {3, 0, false}}}));
    EXPECT_TRUE(hidden(letter)) << "shown on the first workspace";
}
