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
