#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "core/layout/FrameFitting.hpp"

namespace mosaro {
namespace {

const Rect area{0, 0, 1280, 800};

TEST(FrameFittingTest, AWindowLargerThanItsSlotStaysInsideTheArea) {
    struct Case {
        const char* what;
        Rect slot;
        std::optional<Size> minimum;
        bool columnsBeyondEdge;
        Rect want;
    };
    const std::vector<Case> cases{
        {"fits: unchanged", {640, 400, 640, 400}, Size{100, 100}, false, {640, 400, 640, 400}},
        {"no minimum known", {10, 10, 200, 100}, std::nullopt, false, {10, 10, 200, 100}},
        {"grown near the bottom-right corner: pulled back", {1270, 790, 10, 10}, Size{80, 60}, false, {1200, 740, 80, 60}},
        {"grown in one dimension only", {1200, 100, 80, 10}, Size{20, 60}, false, {1200, 100, 80, 60}},
        // A deep dwindle split can leave a slot whose origin is beyond the area.
        {"slot beyond the area", {1273, 831, 10, 17}, Size{120, 90}, false, {1160, 710, 120, 90}},
        {"slot before the area", {-50, -20, 40, 40}, std::nullopt, false, {0, 0, 40, 40}},
        {"larger than the area: at its top-left", {600, 300, 10, 10}, Size{2000, 900}, false, {0, 0, 2000, 900}},
        {"scrolling: a column waiting beyond the edge keeps its place", {1290, 12, 400, 776}, Size{500, 100}, true,
         {1290, 12, 500, 776}},
        {"scrolling: a column left of the area too", {-420, 12, 400, 776}, std::nullopt, true, {-420, 12, 400, 776}},
        // Touching the edge from outside is still waiting: pulled in, it would cover the last
        // column on the screen.
        {"scrolling: a column starting exactly at the right edge waits", {1280, 12, 400, 776}, Size{500, 100}, true,
         {1280, 12, 500, 776}},
        {"scrolling: a column ending exactly at the left edge waits", {-400, 12, 400, 776}, std::nullopt, true,
         {-400, 12, 400, 776}},
        {"scrolling: a column on the screen is fitted", {1000, 12, 200, 776}, Size{400, 900}, true, {880, 0, 400, 900}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FrameFitting::fitted(c.slot, c.minimum, area, c.columnsBeyondEdge), c.want) << c.what;
}

TEST(FrameFittingTest, UnusableValuesLeaveTheSlotAlone) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Rect slot{1270, 790, 10, 10};
    EXPECT_EQ(FrameFitting::fitted(slot, Size{80, 60}, Rect{0, 0, 0, 800}, false), slot);
    EXPECT_EQ(FrameFitting::fitted(slot, Size{nan, 60}, area, false), (Rect{1270, 740, 10, 60}));
    const Rect broken{nan, 0, 10, 10};
    const Rect out = FrameFitting::fitted(broken, Size{80, 60}, area, false);
    EXPECT_TRUE(std::isnan(out.x));
}

TEST(FrameFittingTest, MovedInsideShrinksOnlyWhatDoesNotFit) {
    const Rect right{1280, 0, 1280, 800};
    EXPECT_EQ(FrameFitting::movedInside(Rect{1234, 100, 400, 300}, area), (Rect{880, 100, 400, 300}));
    EXPECT_EQ(FrameFitting::movedInside(Rect{1500, 100, 400, 300}, area), (Rect{880, 100, 400, 300}));
    EXPECT_EQ(FrameFitting::movedInside(Rect{-100, 700, 2000, 300}, area), (Rect{0, 500, 1280, 300}));
    EXPECT_EQ(FrameFitting::movedInside(Rect{1500, 100, 400, 300}, right), (Rect{1500, 100, 400, 300}));
}

TEST(FrameFittingTest, LiesWithinCountsEveryMonitorAWindowSpans) {
    const std::vector<Rect> two{{0, 0, 1280, 800}, {1280, 0, 1280, 800}};
    const std::vector<Rect> one{{0, 0, 1280, 800}};
    EXPECT_TRUE(FrameFitting::liesWithin(Rect{1200, 100, 200, 200}, two));
    EXPECT_FALSE(FrameFitting::liesWithin(Rect{1200, 100, 200, 200}, one));
    EXPECT_FALSE(FrameFitting::liesWithin(Rect{1500, 100, 200, 200}, one));
    EXPECT_FALSE(FrameFitting::liesWithin(Rect{100, 700, 200, 200}, two));
    EXPECT_TRUE(FrameFitting::liesWithin(Rect{100, 100, 0, 0}, one));  // nothing to show
}

}  // namespace
}  // namespace mosaro


namespace mosaro {
// A frame to show a hidden window at again, as a mark on the desktop said it (any program may
// have written it): kept where it lies wholly on the screens at a usable size, otherwise on
// the screen it overlaps most (the nearest when none), inside its usable area.
TEST(FrameFittingTest, ShownAgainLandsOnAScreenAtAUsableSize) {
    const std::vector<Rect> screens{{0, 0, 1280, 800}, {1280, 0, 1920, 1080}};
    const std::vector<Rect> areas{{0, 25, 1280, 775}, {1280, 0, 1920, 1080}};
    const Size smallest{120, 90};
    struct Case {
        Rect mark, expected;
    };
    for (const auto& c : std::vector<Case>{
             {{100, 100, 400, 300}, {100, 100, 400, 300}},          // as it was
             {{1200, 10, 400, 300}, {1200, 10, 400, 300}},          // spanning two screens
             {{0, 0, 100000, 100000}, {1280, 0, 1920, 1080}},       // overlaps the larger one most
             {{-32768, -32768, 1, 1}, {0, 25, 120, 90}},            // a dot far away: the nearest
             {{10, 30, 1, 1}, {10, 30, 120, 90}},                   // a dot on the screen: grown
             {{3300, 0, 2400, 1350}, {1280, 0, 1920, 1080}},        // a monitor that is gone
             {{1100, 700, 400, 300}, {1280, 700, 400, 300}},        // below the first: onto the second
         }) {
        SCOPED_TRACE(::testing::PrintToString(c.mark));
        EXPECT_EQ(FrameFitting::shownAgain(c.mark, smallest, screens, areas), c.expected);
    }
    const std::vector<Rect> one{{0, 0, 1280, 800}};
    EXPECT_EQ(FrameFitting::shownAgain(Rect{1920, 0, 2400, 1350}, smallest, one, one), (Rect{0, 0, 1280, 800}));
    EXPECT_EQ(FrameFitting::shownAgain(Rect{1, 2, 3, 4}, smallest, one, {}), (Rect{1, 2, 3, 4}));
}

}  // namespace mosaro
