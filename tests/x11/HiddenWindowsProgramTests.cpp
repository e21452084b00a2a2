// The real program (the `mosaro` command, which starts the application) on a private X
// display, and what becomes of the windows it hides when the window manager is replaced,
// ends or is killed, and when another program has written Mosaro's marks and memos.
//
// A window Mosaro hid carries its mark (_MOSARO_PARKED) and is never taken for one the user
// minimized, whatever the window managers did meanwhile; quitting leaves every window so that
// the window manager that runs then (or the next one to start) shows it; a mark or memo is
// taken only when it is one Mosaro could have written, and a restored frame lies on a
// screen; the window rules decide which windows are taken in, memo or not.

#include "HiddenWindowsFixture.hpp"

using namespace mosaro;
using namespace mosaro::testing;

// Replaced live, one window manager after another: the one that ends empties the client list
// and leaves the hidden windows iconic, the next one keeps them so and announces itself
// before it lists them. Every view of the other workspace shows its windows, and quitting
// shows them all.
TEST_F(HiddenWindowsProgramTest, EveryWindowManagerThatTakesOverLeavesTheHiddenWindowsMosarosToShow) {
    arrangeTwoWorkspaces();
    if (HasFatalFailure()) return;
    // Metacity keeps a window it takes in iconic mapped inside its hidden frame.
    for (auto next : {WindowManagerKind::icewm, WindowManagerKind::xfwm4, WindowManagerKind::metacity, WindowManagerKind::openbox}) {
        SCOPED_TRACE(nameOf(next));
        auto replaced = server->replaceWindowManager(next);
        ASSERT_TRUE(replaced) << replaced.error();
        lookAtBothWorkspaces();
    }
    quitMosaro();
    expectAllGivenBack();
}

// A window manager that has just taken over may not have taken in a window it found iconic
// yet, and drops Mosaro's first request to show it (the stand-in drops every such request for
// a second). The window keeps Mosaro's mark and is asked again until it reads shown: it gets
// its tile and never counts as minimized by the user; quitting gives everything back.
TEST_F(HiddenWindowsProgramTest, AWindowWhoseFirstShowIsDroppedIsAskedAgainUntilItShows) {
    arrangeTwoWorkspaces();
    if (HasFatalFailure()) return;
    auto replaced = server->replaceWindowManager(WindowManagerKind::standIn);
    ASSERT_TRUE(replaced) << replaced.error();
    showWorkspace(2);
    EXPECT_TRUE(waitFor([&] { return showing(2) && near(second[0], leftHalf) && near(second[1], rightHalf); }, 20))
        << describe();
    auto dropped = probe->cardinals(probe->root(), "STAND_IN_DROPPED_SHOWS");
    EXPECT_TRUE(dropped && !dropped->empty() && (*dropped)[0] > 0) << "the stand-in dropped no request to show";
    // The mark goes once Mosaro has read the window shown.
    EXPECT_TRUE(waitFor([&] { return !hasProperty(second[0], "_MOSARO_PARKED") && !hasProperty(second[1], "_MOSARO_PARKED"); }, 10))
        << describe();
    showWorkspace(1);
    EXPECT_TRUE(waitFor([&] { return showing(1) && near(first[0], leftHalf) && near(first[1], rightHalf); }, 20)) << describe();
    quitMosaro();
    expectAllGivenBack();
}

// The window manager killed, a while without one, and one started again: it takes the
// iconic state the killed one left; the hidden windows are still Mosaro's. (icewm: the
// fixture's check that a restarted openbox manages the screen, a canary window listed and
// unlisted, timed out now and then beside the running program.)
TEST_F(HiddenWindowsProgramTest, AWindowManagerKilledAndStartedAgainLeavesTheHiddenWindowsMosarosToShow) {
    arrangeTwoWorkspaces();
    if (HasFatalFailure()) return;
    server->stopWindowManager(SIGKILL);
    const std::string gone = "The EWMH window manager has gone";
    ASSERT_TRUE(waitFor([&] { return logCount(gone) == 1; }, 10)) << logText();
    // A command performed while none runs: Mosaro goes on without one, its windows kept.
    dispatch("mosaro://dispatch/workspace?arg=1");
    ASSERT_TRUE(waitFor([&] { return logCount("dispatch workspace 1") == 2; }, 10)) << logText();
    auto started = server->startWindowManager(WindowManagerKind::icewm);
    ASSERT_TRUE(started) << started.error();
    lookAtBothWorkspaces();
    quitMosaro();
    expectAllGivenBack();
}

// Quitting while no window manager runs (it ended or was killed): the windows Mosaro hid are
// left as the next window manager shows them, not iconic as the last one left them, and no
// window keeps a mark or a memo.
TEST_F(HiddenWindowsProgramTest, QuittingAfterTheWindowManagerEndedLeavesEveryWindowForTheNextOneToShow) {
    quitWithoutWindowManager(SIGTERM);
}

TEST_F(HiddenWindowsProgramTest, QuittingAfterTheWindowManagerWasKilledLeavesEveryWindowForTheNextOneToShow) {
    quitWithoutWindowManager(SIGKILL);
}

// Marks and memos are properties any program may write. A mark is shown at a frame on the
// screen at a size a window can use, whatever it says; a memo of more items than Mosaro
// writes is no memo. The first three windows are found hidden at the start, the last one
// (under an ignore rule, so that Mosaro never manages it) when Mosaro quits.
TEST_F(HiddenWindowsProgramTest, ForgedMarksAndMemosAreNotTakenAsRead) {
    writeConfiguration(configuration("windowrule = float, Forged\nwindowrule = ignore, Away\n"));
    first = {launch({"--title", "Huge", "--class", "Forged", "--geometry", "300x200+40+40"}).window(),
             launch({"--title", "Dot", "--class", "Forged", "--geometry", "300x200+400+40"}).window(),
             launch({"--title", "Larger monitor", "--class", "Forged", "--geometry", "300x200+40+400"}).window()};
    const xcb_window_t eight = launch({"--title", "Eight", "--class", "Forged", "--geometry", "300x200+400+400"}).window();
    const xcb_window_t away = launch({"--title", "Away", "--class", "Away", "--geometry", "300x200+700+400"}).window();
    for (auto w : first) iconify(w);
    ASSERT_TRUE(waitFor([&] { return iconic(first, true); }));
    writeIntegers(first[0], "_MOSARO_PARKED", {0, 0, 100000, 100000});
    writeIntegers(first[1], "_MOSARO_PARKED", {-32768, -32768, 1, 1});
    writeIntegers(first[2], "_MOSARO_PARKED", {1920, 0, 2400, 1350});
    // Workspace 2, were it a memo.
    writeIntegers(eight, "_MOSARO_MANAGED", {2, 0, 0, 400, 400, 300, 200, 7});
    second = {eight, away};

    startMosaro();
    ASSERT_TRUE(waitFor([&] { return logCount("Activated") == 1; }, 60)) << "mosaro did not start";
    auto usable = [&](xcb_window_t w) {
        auto f = frame(w);
        return f && !probe->isIconic(w) && f->intersection(screen) == *f && f->width >= 120 && f->height >= 90;
    };
    EXPECT_TRUE(waitFor([&] { return std::all_of(first.begin(), first.end(), usable); }, 20)) << describe();
    // Taken in as a new window: the memo Mosaro writes for it (seven items) puts it on the
    // workspace shown, not on the one the forged memo names.
    std::optional<std::vector<std::uint32_t>> memo;
    EXPECT_TRUE(waitFor([&] {
        memo = probe->cardinals(eight, "_MOSARO_MANAGED");
        return memo && memo->size() == 7;
    }, 20)) << "mosaro wrote no memo for the window with the forged one";
    if (memo && memo->size() == 7) {
        EXPECT_EQ((*memo)[0], 1u) << "the memo of eight items was taken for one of seven";
    }
    EXPECT_FALSE(probe->isIconic(eight));
    EXPECT_FALSE(probe->isIconic(away));

    // Minimized, and marked by another program, while Mosaro runs.
    iconify(away);
    ASSERT_TRUE(waitFor([&] { return probe->isIconic(away); }));
    writeIntegers(away, "_MOSARO_PARKED", {1920, 0, 2400, 1350});
    quitMosaro();
    EXPECT_TRUE(waitFor([&] { return usable(away); }, 20)) << describe();
    for (auto w : windows()) EXPECT_TRUE(usable(w)) << hex(w) << " " << ::testing::PrintToString(frame(w));
    for (auto w : windows()) EXPECT_FALSE(hasProperty(w, "_MOSARO_PARKED")) << hex(w);
}

// Killed, then started again with a rule that ignores one of the windows it managed: the rule
// decides, not the memo the killed run left on the window, which goes.
TEST_F(HiddenWindowsProgramTest, AnIgnoreRuleBeatsTheMemoAKilledRunLeft) {
    first = {launch({"--title", "A", "--class", "Kept", "--geometry", "300x200+40+40"}).window(),
             launch({"--title", "B", "--class", "Kept", "--geometry", "300x200+400+40"}).window()};
    const xcb_window_t ignored = launch({"--title", "C", "--class", "Ignored", "--geometry", "300x200+40+400"}).window();
    startMosaro();
    // Three tiles of the dwindle layout: B and C share the right half.
    ASSERT_TRUE(waitFor([&] {
        return near(first[0], leftHalf) && near(first[1], Rect{640, 0, 640, 400}) && near(ignored, Rect{640, 400, 640, 400}) &&
               hasProperty(ignored, "_MOSARO_MANAGED");
    }, 60)) << "mosaro did not tile the three windows: " << describe();
    mosaro->stop(SIGKILL);
    ASSERT_TRUE(hasProperty(ignored, "_MOSARO_MANAGED"));

    writeConfiguration(configuration("windowrule = ignore, Ignored\n"));
    startMosaro();
    EXPECT_TRUE(waitFor([&] { return near(first[0], leftHalf) && near(first[1], rightHalf); }, 60))
        << "A and B were not tiled alone: " << describe();
    // The memo goes in the pass that takes the windows in: the ignored one was left where it was.
    EXPECT_TRUE(waitFor([&] { return !hasProperty(ignored, "_MOSARO_MANAGED"); }, 10)) << "the ignored window keeps its memo";
    EXPECT_TRUE(near(ignored, Rect{640, 400, 640, 400})) << ::testing::PrintToString(frame(ignored));
    EXPECT_FALSE(hasProperty(ignored, "_MOSARO_MANAGED"));
    quitMosaro();
}

// Quitting waits a while for the windows it asked to show: here a window Mosaro never managed
// (an ignore rule keeps it out) that carries its mark, iconic, under a window manager that has
// just taken over and drops the first two requests to show it (a quit may ask twice in a row
// before it waits). Quitting asks again until it reads the window shown, and removes the mark,
// before it ends. No window of Mosaro's own is shown again, so nothing else of the quit waits
// meanwhile. Waits for the takeover in Mosaro's log, for Mosaro's end, then for the window to
// read shown.
TEST_F(HiddenWindowsProgramTest, QuittingWaitsForAWindowWhoseFirstShowsWereDropped) {
    writeConfiguration(configuration("windowrule = ignore, Away\n"));
    const xcb_window_t away = launch({"--title", "Away", "--class", "Away", "--geometry", "300x200+40+40"}).window();
    second = {away};
    startMosaro();
    ASSERT_TRUE(waitFor([&] { return logCount("Activated") == 1; }, 60)) << "mosaro did not start";
    // Iconic and marked, as a run killed before the rule was written leaves a window it hid.
    iconify(away);
    ASSERT_TRUE(waitFor([&] { return probe->isIconic(away); }));
    writeIntegers(away, "_MOSARO_PARKED", {40, 40, 300, 200});
    auto replaced = server->replaceWindowManager(WindowManagerKind::standInDropsTwo);
    ASSERT_TRUE(replaced) << replaced.error();
    // Heard as a takeover, or as the end of one window manager and the start of another.
    ASSERT_TRUE(waitFor([&] { return logCount("Another EWMH window manager has taken over") + logCount("is running now") >= 1; }, 10))
        << logText();
    ASSERT_TRUE(waitFor([&] { return isManaged(away) && probe->isIconic(away); })) << describe();

    quitMosaro();
    auto dropped = probe->cardinals(probe->root(), "STAND_IN_DROPPED_SHOWS");
    EXPECT_TRUE(dropped && !dropped->empty() && (*dropped)[0] > 0) << "the stand-in dropped no request to show";
    EXPECT_TRUE(waitFor([&] { return !probe->isIconic(away); }, 10)) << "the window stayed minimized after the quit: " << describe();
    EXPECT_FALSE(hasProperty(away, "_MOSARO_PARKED")) << "Mosaro ended before it read the window shown";
}
