// The pointer resting on a minimize button, polled on the virtual clock, and the system's
// pop-over found in the on-screen window list.
#include <gtest/gtest.h>

#include "core/support/MosaroLog.hpp"
#include "engine/overlays/Watchers.hpp"
#include "platform/sim/SimDesktop.hpp"

using namespace mosaro;
using namespace mosaro::platform;
using namespace mosaro::platform::sim;

namespace {

// Builds one application with two windows, each with a minimize button, and puts a close button on
// the first window. The callbacks record events as text stamped with a poll number. `onTick`
// counts the polls, and the tests expect `onEnter` and `onExit` to run before that count goes up,
// so `polls + 1` is the number of the poll under way.
class MinimizeButtonWatcherTest : public ::testing::Test {
protected:
    MinimizeButtonWatcherTest() {
        auto app = desktop.addApplication("Editor");
        window = desktop.addWindow(app, SimWindowSpec::at({100, 100, 800, 600}));
        other = desktop.addWindow(app, SimWindowSpec::at({1000, 100, 400, 600}));
        button = desktop.addButton(window, roles::minimizeButton, buttonFrame);
        otherButton = desktop.addButton(other, roles::minimizeButton, otherButtonFrame);
        // The close button sits at the same height as the minimize button. Its middle, {114, 112},
        // is used to show that other window buttons never start a hover.
        desktop.addButton(window, roles::closeButton, {108, 106, 12, 12});
        watcher.onEnter = [this](const Rect& frame, ElementRef b, ElementRef w) {
            events.push_back("enter " + std::to_string(w.value) + " at poll " + std::to_string(polls + 1));
            // Each enter must carry the button and frame that belong to the window it names,
            // whichever of the two windows that is.
            EXPECT_EQ(b, w == window ? button : otherButton);
            EXPECT_EQ(frame, w == window ? buttonFrame : otherButtonFrame);
        };
        watcher.onExit = [this] { events.push_back("exit at poll " + std::to_string(polls + 1)); };
        watcher.onTick = [this] { ++polls; };
    }
    // Runs `n` polls.
    void poll(int n = 1) {
        // Each advance by `pollInterval` fires the pending poll, if one is scheduled. Three
        // intervals make the 0.36 s quoted below, so one interval is 0.12 s.
        for (int i = 0; i < n; ++i) clock.advance(MinimizeButtonWatcher::pollInterval);
    }
    std::string enter(ElementRef w, int atPoll) { return "enter " + std::to_string(w.value) + " at poll " + std::to_string(atPoll); }
    std::string exitAt(int atPoll) { return "exit at poll " + std::to_string(atPoll); }

    const Rect buttonFrame{128, 106, 12, 12};
    const Rect otherButtonFrame{1028, 106, 12, 12};
    VirtualClock clock;
    SimDesktop desktop{clock};
    // Members are built in declaration order, so `clock` and `desktop` already exist when the
    // watcher is given them.
    MinimizeButtonWatcher watcher{desktop, desktop, clock, clock};
    ElementRef window, other, button, otherButton;
    std::vector<std::string> events;
    int polls = 0;
    // Collects the log output that the tests compare against.
    ScopedLogCapture log;
};

// The pointer already rests on the button before `start`. Polls 2 and 3 are still inside the
// dwell.
TEST_F(MinimizeButtonWatcherTest, RestingOnTheButtonReportsItAtTheFirstPollAfterTheDwell) {
    desktop.movePointer(buttonFrame.mid());
    watcher.start();
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"windows: minimize button watcher started"}));
    poll(3);
    EXPECT_TRUE(events.empty());
    poll();
    // First seen at poll 1; 0.36 s later, at poll 4, the rest is long enough.
    EXPECT_EQ(events, (std::vector<std::string>{enter(window, 4)}));
    EXPECT_EQ(watcher.currentButtonFrame(), std::optional<Rect>(buttonFrame));
    // Five more polls on the same button report nothing new, yet polling goes on: 4 + 5 = 9 ticks.
    poll(5);
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(polls, 9);
}

// With a 0.5 s dwell, poll 5 is only 4 × 0.12 = 0.48 s after the first sighting, which is too
// short. Poll 6 is 0.6 s after it, which is enough.
TEST_F(MinimizeButtonWatcherTest, ALongerDwellWaitsLonger) {
    watcher.dwell = Duration(0.5);
    desktop.movePointer(buttonFrame.mid());
    watcher.start();
    poll(5);
    EXPECT_TRUE(events.empty());
    poll();
    EXPECT_EQ(events, (std::vector<std::string>{enter(window, 6)}));
}

// Leaving after three polls clears `hoverSince`. Returning at poll 7 starts the wait again, so the
// report comes at poll 7 + 3 = 10. The one log record is the start line.
TEST_F(MinimizeButtonWatcherTest, ATouchShorterThanTheDwellReportsNothing) {
    desktop.movePointer(buttonFrame.mid());
    watcher.start();
    poll(3);
    desktop.movePointer({500, 500});
    poll(3);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(watcher.hoverSince().has_value());
    // The rest time starts again on return.
    desktop.movePointer(buttonFrame.mid());
    poll(3);
    EXPECT_TRUE(events.empty());
    poll();
    EXPECT_EQ(events, (std::vector<std::string>{enter(window, 10)}));
    EXPECT_EQ(log.records().size(), 1u);
}

// Six polls on each point outlast the dwell, yet none of these points begins a hover.
TEST_F(MinimizeButtonWatcherTest, OtherElementsAreNoMinimizeButton) {
    watcher.start();
    for (Point p : {Point{114, 112} /* close button */, Point{500, 500} /* the window */, Point{5000, 5000} /* nothing */}) {
        desktop.movePointer(p);
        poll(6);
        EXPECT_FALSE(watcher.hoverSince().has_value());
    }
    EXPECT_TRUE(events.empty());
}

TEST_F(MinimizeButtonWatcherTest, TheMenuStaysWhileThePointerIsNearTheButtonOrOnTheMenu) {
    desktop.movePointer(buttonFrame.mid());
    watcher.start();
    poll(4);
    ASSERT_EQ(events.size(), 1u);
    watcher.overlayFrameInAX = Rect{120, 124, 240, 100};

    // Within 6 points of the button (over the window's title bar), then on the menu, then
    // within 8 points beside the menu.
    for (Point p : {Point{buttonFrame.maxX() + 5.5, buttonFrame.midY()}, Point{200, 180}, Point{120 + 240 + 7.5, 200}}) {
        desktop.movePointer(p);
        poll(2);
    }
    EXPECT_EQ(events.size(), 1u);
    // More than 8 points off the menu, onto an empty area.
    desktop.movePointer({120 + 240 + 8.5, 400});
    poll();
    EXPECT_EQ(events, (std::vector<std::string>{enter(window, 4), exitAt(11)}));
    EXPECT_FALSE(watcher.currentButtonFrame().has_value());
    EXPECT_FALSE(watcher.hoverSince().has_value());
}

// A second minimize button reached at once is reported at the very next poll. No exit comes first
// and no new dwell is needed.
TEST_F(MinimizeButtonWatcherTest, MovingStraightToAnotherMinimizeButtonMovesTheMenuAtOnce) {
    desktop.movePointer(buttonFrame.mid());
    watcher.start();
    poll(4);
    desktop.movePointer(otherButtonFrame.mid());
    poll();
    EXPECT_EQ(events, (std::vector<std::string>{enter(window, 4), enter(other, 5)}));
    EXPECT_EQ(watcher.currentButtonFrame(), std::optional<Rect>(otherButtonFrame));
}

// A second `start` keeps a single scheduled poll. `stop` cancels it and clears the button and
// hover, but leaves `overlayFrameInAX` untouched.
TEST_F(MinimizeButtonWatcherTest, StopForgetsTheButtonWithoutReportingAnExit) {
    desktop.movePointer(buttonFrame.mid());
    watcher.start();
    watcher.start();
    EXPECT_EQ(clock.pendingCount(), 1u);
    poll(4);
    watcher.overlayFrameInAX = Rect{1, 2, 3, 4};
    watcher.stop();
    EXPECT_FALSE(watcher.isPolling());
    EXPECT_EQ(clock.pendingCount(), 0u);
    EXPECT_FALSE(watcher.currentButtonFrame().has_value());
    EXPECT_FALSE(watcher.hoverSince().has_value());
    EXPECT_EQ(watcher.overlayFrameInAX, std::optional<Rect>(Rect{1, 2, 3, 4}));
    desktop.movePointer({5000, 5000});
    poll(3);
    EXPECT_EQ(events, (std::vector<std::string>{enter(window, 4)}));
    EXPECT_EQ(polls, 4);
    EXPECT_EQ(log.records().size(), 1u);

    // A stop from inside a callback ends the polling too.
    watcher.onEnter = [this](const Rect&, ElementRef, ElementRef) { watcher.stop(); };
    desktop.movePointer(buttonFrame.mid());
    watcher.start();
    poll(10);
    EXPECT_EQ(polls, 7);
    EXPECT_EQ(clock.pendingCount(), 0u);
}

// An untrusted desktop makes `start` schedule nothing and write no log line.
TEST_F(MinimizeButtonWatcherTest, WithoutThePermissionNothingPolls) {
    desktop.setTrusted(false);
    watcher.start();
    EXPECT_FALSE(watcher.isPolling());
    EXPECT_EQ(clock.pendingCount(), 0u);
    EXPECT_TRUE(log.records().empty());
}

// When window buttons cannot be found, the watcher logs the reason and never polls, even with the
// pointer on the button.
TEST_F(MinimizeButtonWatcherTest, WhereWindowButtonsCannotBeFoundNothingPolls) {
    desktop.setFindsWindowButtons(false);
    desktop.movePointer(buttonFrame.mid());
    watcher.start();
    EXPECT_FALSE(watcher.isPolling());
    EXPECT_EQ(clock.pendingCount(), 0u);
    poll(5);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"windows: minimize button watcher not started: window buttons cannot be found here"}));
}

// Destroying a started watcher must cancel its pending poll. The later advances would otherwise
// call into a freed object.
TEST_F(MinimizeButtonWatcherTest, AGoneWatcherIsNotPolledAgain) {
    auto temporary = std::make_unique<MinimizeButtonWatcher>(desktop, desktop, clock, clock);
    temporary->start();
    temporary.reset();
    EXPECT_EQ(clock.pendingCount(), 0u);
    poll(2);
}

// The search looks for a window with this owner that is not empty, lies near the button and is the
// front-most match. The first five candidates fail on distance, owner, zero width or height above
// the button.
TEST(SystemTilingPopover, IsTheFrontMostPopoverWindowNearTheButton) {
    VirtualClock clock;
    SimDesktop desktop(clock);
    const Rect button{128, 106, 12, 12};
    // The owner name defaults to the one the search accepts, so only the "Dock" case differs.
    auto popover = [](Rect frame, std::string owner = "ThemeWidgetControlViewService") {
        OnScreenWindow w;
        w.ownerName = std::move(owner);
        w.frame = frame;
        return w;
    };
    EXPECT_FALSE(SystemTilingPopover::frame(desktop, button).has_value());
    desktop.addOnScreenWindow(popover({428, 106, 200, 150}));                 // 300 points to the right
    desktop.addOnScreenWindow(popover({228, 123, 200, 150}, "Dock"));         // right place, wrong owner
    desktop.addOnScreenWindow(popover({228, 123, 0, 150}));                   // empty
    desktop.addOnScreenWindow(popover({228, 50, 200, 150}));                  // more than 40 above the button
    EXPECT_FALSE(SystemTilingPopover::frame(desktop, button).has_value());
    desktop.addOnScreenWindow(popover({228, 123, 200, 150}));                 // 100 right, 5 below
    // This window is added after the match and counts as behind it. It is not returned even though
    // it lies closer to the button.
    desktop.addOnScreenWindow(popover({130, 120, 200, 150}));                 // behind it
    EXPECT_EQ(SystemTilingPopover::frame(desktop, button), std::optional<Rect>(Rect{228, 123, 200, 150}));
}

}  // namespace
