#include <gtest/gtest.h>

#include "platform/sim/SimDesktop.hpp"

using namespace mosaro;
using namespace mosaro::platform;
using namespace mosaro::platform::sim;

TEST(VirtualClock, RunsDueTasksInTimeOrderAndHonoursCancellation) {
    VirtualClock clock;
    std::vector<std::string> ran;
    auto a = clock.schedule(Duration(0.5), [&] { ran.push_back("a@" + std::to_string(clock.now().count())); });
    auto b = clock.schedule(Duration(0.2), [&] {
        ran.push_back("b");
        // A task scheduled by a running task runs in the same advance when it falls due.
        auto c = std::make_shared<Subscription>();
        *c = clock.schedule(Duration(0.1), [&, c] { ran.push_back("c"); });
    });
    auto cancelled = clock.schedule(Duration(0.3), [&] { ran.push_back("never"); });
    cancelled.reset();
    clock.advance(Duration(0.4));
    EXPECT_EQ(ran, (std::vector<std::string>{"b", "c"}));
    clock.advance(Duration(0.1));
    ASSERT_EQ(ran.size(), 3u);
    EXPECT_EQ(ran[2].substr(0, 4), "a@0.");
    EXPECT_DOUBLE_EQ(clock.now().count(), 0.5);
}

TEST(SimDesktop, RecordsWritesInCallOrderAndAppliesLimits) {
    VirtualClock clock;
    SimDesktop desktop(clock);
    auto app = desktop.addApplication("Editor");
    SimWindowSpec spec;
    spec.minimumSize = Size{400, 300};
    auto w = desktop.addWindow(app, spec);
    desktop.setPosition(w, {10, 20});
    desktop.setSize(w, {200, 200});
    desktop.setPosition(w, {10, 20});
    EXPECT_EQ(desktop.writeKinds(w), "position,size,position");
    EXPECT_EQ(desktop.frameOf(w), (Rect{10, 20, 400, 300}));

    desktop.setIgnoresWrites(w, true);
    desktop.setPosition(w, {500, 500});
    EXPECT_EQ(desktop.frameOf(w).origin(), (Point{10, 20}));
}

TEST(SimDesktop, FailedWindowListReadIsDistinctFromNoWindows) {
    VirtualClock clock;
    SimDesktop desktop(clock);
    auto empty = desktop.addApplication("Empty");
    auto stuck = desktop.addApplication("Stuck");
    desktop.addWindow(stuck);
    desktop.setWindowListReadable(stuck, false);
    ASSERT_TRUE(desktop.windows(empty).has_value());
    EXPECT_TRUE(desktop.windows(empty)->empty());
    ASSERT_FALSE(desktop.windows(stuck).has_value());
    EXPECT_EQ(desktop.windows(stuck).error(), WindowReadError::timedOut);
    EXPECT_EQ(desktop.windows(9999).error(), WindowReadError::notAnApplication);
}

// However the engine hid a window, the hidden mark goes when the window manager has shown it
// again, not when the engine asks: the frame written meanwhile (position, size, position)
// leaves the mark standing. Waits for the virtual clock, moved on past the window manager's
// delay.
TEST(SimDesktop, AWindowShownAgainKeepsItsHiddenMarkUntilItIsShown) {
    struct Case {
        const char* name;
        bool hidesParkedWindows;  // the window manager hides what is sent off screen
        bool lateMoves;           // the window manager moves late, else it hides and shows late
        bool minimized;           // hidden by minimizing, else by sending it off screen
    };
    const Case cases[] = {
        {"sent off screen, hidden by the window manager", true, false, false},
        {"minimized", true, false, true},
        {"sent off screen and left there", false, true, false},
    };
    const Duration delay{1};
    const Rect shown{100, 100, 800, 600};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualClock clock;
        SimDesktop desktop(clock);
        desktop.setHidesParkedWindows(c.hidesParkedWindows);
        if (c.lateMoves) desktop.setMoveDelay(delay);
        else desktop.setWindowManagerDelay(delay);
        const auto w = desktop.addWindow(desktop.addApplication("Editor"), SimWindowSpec::at(shown));
        if (c.minimized) desktop.setMinimized(w, true);
        else desktop.setPosition(w, {5000, 5000});
        clock.advance(delay);
        ASSERT_EQ(desktop.hiddenMarkOf(w), std::optional<Rect>(shown));

        ASSERT_TRUE(desktop.setFrame(w, shown));
        if (c.minimized) desktop.setMinimized(w, false);
        EXPECT_EQ(desktop.hiddenMarkOf(w), std::optional<Rect>(shown)) << "unmarked when asked to show";
        clock.advance(delay);
        EXPECT_FALSE(desktop.minimizedOf(w));
        EXPECT_EQ(desktop.frameOf(w), shown);
        EXPECT_FALSE(desktop.hiddenMarkOf(w)) << "still marked once shown";
    }
}
