/*
 * Checks how screens are turned into display layouts, keys and relayouts over the in-memory
 * desktop. DisplayLayout converts between engine frames and bottom-up Cocoa frames using the first
 * screen's height. The engine's refreshDisplays reports each new arrangement once, and
 * screen-change bursts are debounced into one relayout that stop cancels. displayIndex maps a
 * window to the screen its frame lies on.
 */
#include <gtest/gtest.h>

#include "EngineFixture.hpp"

using namespace mosaro;
using namespace mosaro::platform;
using namespace mosaro::platform::sim;
using mosaro::testing::EngineFixture;

class DisplayTest : public EngineFixture {};

TEST_F(DisplayTest, ConversionUsesTheFirstScreenAndRoundTripsAScreenAboveThePrimary) {
    // The secondary screen sits above the primary: negative y in the engine's coordinates.
    desktop.setScreens({SimDesktop::screen({0, 0, 1440, 900}, "Built-in"), SimDesktop::screen({-200, -1080, 1920, 1080}, "Studio")},
                       false);
    DisplayLayout layout(desktop);
    // The first screen listed gives the reference height, 900, although the Studio screen is 1080
    // tall.
    EXPECT_DOUBLE_EQ(layout.referenceHeight(), 900);
    Rect window{-100, -1000, 800, 600};
    Rect cocoa = layout.cocoaRect(window);
    EXPECT_EQ(cocoa, (Rect{-100, 1300, 800, 600}));  // 900 - (-1000 + 600)
    // axRect undoes cocoaRect, so a frame above the primary comes back unchanged.
    EXPECT_EQ(layout.axRect(cocoa), window);
    EXPECT_EQ(layout.usableAreas()[1], (Rect{-200, -1080, 1920, 1080}));
}

TEST_F(DisplayTest, WithoutScreensEverythingFallsBackToTheGeneralLayout) {
    desktop.setScreens({}, false);
    auto& e = makeEngine();
    DisplayLayout layout(desktop);
    // With no screens the reference height and the main screen frame fall back to zero.
    EXPECT_DOUBLE_EQ(layout.referenceHeight(), 0);
    EXPECT_EQ(layout.mainScreen().frame, (Rect{0, 0, 0, 0}));
    e.refreshDisplays();
    // Without displays the summary shows only the general layout, with no index prefixes.
    EXPECT_EQ(e.displayLayoutSummary(), "dwindle");
    EXPECT_FALSE(e.displayIndex(WindowID("w1")).has_value());
}

TEST_F(DisplayTest, RefreshLogsAndNotifiesOnlyOnChange) {
    desktop.setScreens({SimDesktop::screen({0, 0, 1440, 900}, "Built-in Display"), SimDesktop::screen({1440, 0, 2560, 1440}, "External Display")},
                       false);
    auto& e = makeEngine();
    int notified = 0;
    auto sub = e.displays.observe([&](const auto&) { ++notified; });
    e.refreshDisplays();
    e.refreshDisplays();
    // The second refresh sees the same arrangement, so it neither notifies nor logs again.
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"layout: displays: 0=built-in-display, 1=external-display"}));
    EXPECT_EQ(e.displayLayoutSummary(), "0=dwindle 1=dwindle");
    EXPECT_EQ(e.displayKey(1), std::optional<std::string>("external-display"));
    // Index 2 is past the two connected displays, so there is no key.
    EXPECT_FALSE(e.displayKey(2).has_value());
}

TEST_F(DisplayTest, BurstOfScreenChangesGivesOneRelayoutAfterTheLast) {
    auto& e = makeEngine();
    e.observeScreenChanges();
    e.observeScreenChanges();  // subscribes once
    const std::string relayout = "screen parameters changed \u2014 1 display(s), relayout";
    for (int i = 0; i < 3; ++i) {
        desktop.setScreens({SimDesktop::screen({0, 0, 1440, 900}, "Built-in Display")});
        clock.advance(Duration(0.2));
    }
    // Each change restarted the wait, so nothing fired during the burst.
    EXPECT_EQ(count(relayout), 0u);  // 0.2 s after the third
    clock.advance(Duration(0.39));
    EXPECT_EQ(count(relayout), 0u);
    // The relayout fires after more than 0.59 s and at most 0.61 s have passed since the last
    // change.
    clock.advance(Duration(0.02));   // 0.61 s after the third
    EXPECT_EQ(count(relayout), 1u);
    clock.advance(Duration(5));
    EXPECT_EQ(count(relayout), 1u);
}

TEST_F(DisplayTest, StoppedEngineCancelsThePendingRelayout) {
    auto& e = makeEngine();
    e.start();
    desktop.setScreens({SimDesktop::screen({0, 0, 1440, 900}, "Built-in Display")});
    e.stop();
    // This is well past the debounce delay, yet stop has already dropped the pending relayout.
    clock.advance(Duration(2));
    EXPECT_EQ(count("screen parameters changed \u2014 1 display(s), relayout"), 0u);
}

TEST_F(DisplayTest, DisplayIndexPrefersTheLastWrittenFrameOverTheLiveOne) {
    desktop.setScreens({SimDesktop::screen({0, 0, 1440, 900}, "Left"), SimDesktop::screen({1440, 0, 1440, 900}, "Right")}, false);
    auto app = desktop.addApplication("Editor");
    auto w = desktop.addWindow(app, SimWindowSpec::at({1500, 100, 600, 400}));
    auto& e = makeEngine();
    e.registry().refresh();
    // x = 1500 lies on the right screen, which starts at 1440.
    EXPECT_EQ(e.displayIndex(WindowID("w1")), std::optional<std::int64_t>(1));
    desktop.userMove(w, {100, 100, 600, 400});
    // With no engine write after the user's move, the index follows the new live frame on the left
    // screen.
    EXPECT_EQ(e.displayIndex(WindowID("w1")), std::optional<std::int64_t>(0));
    EXPECT_FALSE(e.displayIndex(std::nullopt).has_value());
    EXPECT_FALSE(e.displayIndex(WindowID("w9")).has_value());
}
