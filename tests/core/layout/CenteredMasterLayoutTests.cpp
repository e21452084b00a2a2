#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "core/layout/CenteredMasterLayout.hpp"
#include "core/layout/MasterLayout.hpp"
#include "core/layout/LayoutTestSupport.hpp"

namespace mosaro {
namespace {

using layouttest::ids;
using layouttest::inOrder;
using layouttest::kArea;
using layouttest::noGaps;

TEST(CenteredMasterLayoutTest, Columns) {
    const CenteredMasterLayout centered;
    struct Case {
        std::size_t n;
        std::optional<std::int64_t> rightCount;
        bool alwaysCenter;
        std::vector<Rect> want;
    };
    const Rect left{0, 0, 225, 800};
    const Rect right{775, 0, 225, 800};
    const std::vector<Case> cases{
        // Alternating: right, left, right, …
        {3, std::nullopt, false, {{225, 0, 550, 800}, right, left}},
        {5, std::nullopt, false,
         {{225, 0, 550, 800}, {775, 0, 225, 400}, {0, 0, 225, 400}, {775, 400, 225, 400}, {0, 400, 225, 400}}},
        // Kept in the middle beside an empty left column.
        {2, std::nullopt, true, {{225, 0, 550, 800}, right}},
        // An empty column gives its room to the master unless it must stay centred.
        {3, 0, false, {{225, 0, 775, 800}, {0, 0, 225, 400}, {0, 400, 225, 400}}},
        {3, 0, true, {{225, 0, 550, 800}, {0, 0, 225, 400}, {0, 400, 225, 400}}},
        {3, 5, false, {{0, 0, 775, 800}, {775, 0, 225, 400}, {775, 400, 225, 400}}},
        {3, -2, false, {{225, 0, 775, 800}, {0, 0, 225, 400}, {0, 400, 225, 400}}},
        {3, 1, false, {{225, 0, 550, 800}, right, left}},
        // A right count means no hand-over to the master layout.
        {2, 1, false, {{0, 0, 775, 800}, right}},
    };
    for (const auto& c : cases) {
        LayoutOptions o = noGaps();
        o.centeredRightCount = c.rightCount;
        o.alwaysCenterMaster = c.alwaysCenter;
        const auto windows = ids(c.n);
        EXPECT_EQ(inOrder(centered.frames(windows, kArea, o), windows), c.want)
            << c.n << " windows, right count " << c.rightCount.value_or(-99) << ", always " << c.alwaysCenter;
    }
}

TEST(CenteredMasterLayoutTest, TwoWindowsAreHandedToTheMasterLayoutOnTheAreaAsGiven) {
    const CenteredMasterLayout centered;
    const auto two = ids(2);
    for (bool masterOnLeft : {true, false}) {
        LayoutOptions o = noGaps();
        o.masterOnLeft = masterOnLeft;
        EXPECT_EQ(centered.frames(two, kArea, o), MasterLayout{}.frames(two, kArea, o));
    }
    // With gaps: inset once (A = (9, 9, 982, 782), master 540 wide), not twice.
    EXPECT_EQ(inOrder(centered.frames(two, kArea, LayoutOptions::defaults()), two),
              (std::vector<Rect>{{12, 12, 534, 776}, {552, 12, 436, 776}}));
}

TEST(CenteredMasterLayoutTest, LoneWindowThroughArrange) {
    const CenteredMasterLayout centered;
    const std::vector<WindowID> one{"w1"};
    LayoutOptions o = noGaps();
    EXPECT_EQ(centered.arrange(one, kArea, o), (FrameMap{{"w1", {0, 0, 550, 800}}}));
    o.alwaysCenterMaster = true;
    EXPECT_EQ(centered.arrange(one, kArea, o), (FrameMap{{"w1", {225, 0, 550, 800}}}));
}

TEST(CenteredMasterLayoutTest, SidesRoundSeparatelyFromTheMaster) {
    // m = round(551.1) = 551, side = round(225.5) = 226: the centred master is 550 wide.
    const auto three = ids(3);
    EXPECT_EQ(inOrder(CenteredMasterLayout{}.frames(three, Rect{0, 0, 1002, 800}, noGaps()), three),
              (std::vector<Rect>{{226, 0, 550, 800}, {776, 0, 226, 800}, {0, 0, 226, 800}}));
}

TEST(CenteredSidePlannerTest, KeepsWindowsOnTheirSideInVerticalOrder) {
    const std::vector<WindowID> windows{"M", "B", "C", "D", "E"};
    const FrameMap current{{"M", {300, 0, 400, 800}},
                           {"B", {700, 400, 200, 100}},   // midX 800
                           {"C", {800, 0, 100, 100}},     // midX 850
                           {"D", {50, 300, 100, 100}}};  // midX 100; E has no frame
    EXPECT_EQ(CenteredSidePlanner::plan(windows, current, kArea),
              (CenteredSidePlanner::Plan{{"M", "C", "B", "D", "E"}, 2}));

    // On the middle line goes right; pending windows fill the shorter side, a tie going right.
    const std::vector<WindowID> more{"M", "P1", "X", "P2", "P3"};
    const FrameMap middle{{"X", {400, 0, 200, 100}}};  // midX 500 = the area's midX
    EXPECT_EQ(CenteredSidePlanner::plan(more, middle, kArea),
              (CenteredSidePlanner::Plan{{"M", "X", "P2", "P1", "P3"}, 2}));

    EXPECT_EQ(CenteredSidePlanner::plan(std::vector<WindowID>{"M"}, current, kArea),
              (CenteredSidePlanner::Plan{{"M"}, 0}));
    EXPECT_EQ(CenteredSidePlanner::plan({}, current, kArea), (CenteredSidePlanner::Plan{}));

    // A frame that is not a number carries no position: the window is placed like one
    // without a frame.
    const FrameMap broken{{"B", {std::nan(""), 0, 10, 10}}, {"C", {900, 0, 10, 10}}};
    EXPECT_EQ(CenteredSidePlanner::plan(std::vector<WindowID>{"M", "B", "C"}, broken, kArea),
              (CenteredSidePlanner::Plan{{"M", "C", "B"}, 1}));
}

TEST(CenteredSidePlannerTest, SortedTopToBottomIsStableAndNaNSafe) {
    const std::vector<std::pair<WindowID, double>> entries{
        {"a", 50}, {"b", std::nan("")}, {"c", 10}, {"d", 50}, {"e", -5}, {"f", std::nan("")}, {"g", 10}};
    EXPECT_EQ(CenteredSidePlanner::sortedTopToBottom(entries),
              (std::vector<WindowID>{"e", "c", "g", "a", "d", "b", "f"}));
}

}  // namespace
}  // namespace mosaro
