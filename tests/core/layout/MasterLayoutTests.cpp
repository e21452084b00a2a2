/*
 * Checks the master and side-master layouts against exact frames on a 1000 × 800 area without
 * gaps. MasterLayout puts the master on the left or on top, depending on masterOnLeft, and splits
 * the rest evenly. SideMasterLayout fixes its side and ignores that flag. Further cases show how
 * an odd width is rounded and what happens when the ratio is set past the clamp.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/layout/MasterLayout.hpp"
#include "core/layout/SideMasterLayout.hpp"
#include "core/layout/LayoutTestSupport.hpp"

namespace mosaro {
namespace {

using layouttest::ids;
using layouttest::inOrder;
using layouttest::kArea;
using layouttest::noGaps;

TEST(MasterLayoutTest, MasterColumnOrRowWithEvenStack) {
    const MasterLayout master;
    struct Case {
        std::size_t n;
        bool masterOnLeft;
        std::vector<Rect> want;
    };
    // Master width is 0.55 × 1000 = 550, and the stack splits 800 evenly. With three stacked
    // windows, round(266.7) = 267 and the last gets 266. With the master on top, it is 0.55 × 800
    // = 440 tall and the stack shares 1000 across.
    const std::vector<Case> cases{
        {1, true, {{0, 0, 1000, 800}}},
        {3, true, {{0, 0, 550, 800}, {550, 0, 450, 400}, {550, 400, 450, 400}}},
        {4, true, {{0, 0, 550, 800}, {550, 0, 450, 267}, {550, 267, 450, 267}, {550, 534, 450, 266}}},
        {3, false, {{0, 0, 1000, 440}, {0, 440, 500, 360}, {500, 440, 500, 360}}},
    };
    for (const auto& c : cases) {
        LayoutOptions o = noGaps();
        o.masterOnLeft = c.masterOnLeft;
        const auto windows = ids(c.n);
        EXPECT_EQ(inOrder(master.frames(windows, kArea, o), windows), c.want) << c.n << ' ' << c.masterOnLeft;
    }
}

TEST(MasterLayoutTest, SideMasterKeepsItsSide) {
    const SideMasterLayout left(SideMasterLayout::Side::left);
    const SideMasterLayout right(SideMasterLayout::Side::right);
    EXPECT_EQ(left.kind(), LayoutKind::masterLeft);
    EXPECT_EQ(right.kind(), LayoutKind::masterRight);
    const auto three = ids(3);
    for (bool masterOnLeft : {true, false}) {  // ignored by both sides
        LayoutOptions o = noGaps();
        o.masterOnLeft = masterOnLeft;
        EXPECT_EQ(inOrder(right.frames(three, kArea, o), three),
                  (std::vector<Rect>{{450, 0, 550, 800}, {0, 0, 450, 400}, {0, 400, 450, 400}}));
        EXPECT_EQ(inOrder(left.frames(three, kArea, o), three),
                  (std::vector<Rect>{{0, 0, 550, 800}, {550, 0, 450, 400}, {550, 400, 450, 400}}));
    }
    const std::vector<WindowID> one{"w1"};
    // A lone window under arrange keeps the master's slot, on the master's side, rather than
    // filling the area.
    EXPECT_EQ(right.arrange(one, kArea, noGaps()), (FrameMap{{"w1", {450, 0, 550, 800}}}));
    EXPECT_EQ(left.arrange(one, kArea, noGaps()), (FrameMap{{"w1", {0, 0, 550, 800}}}));
    EXPECT_EQ(MasterLayout{}.arrange(one, kArea, noGaps()), (FrameMap{{"w1", {0, 0, 550, 800}}}));
}

TEST(MasterLayoutTest, RoundingAndRatiosSetOutsideTheClamp) {
    const auto two = ids(2);
    LayoutOptions o = noGaps();
    o.masterRatio = 0.5;
    const Rect odd{0, 0, 1001, 800};  // master round(500.5) = 501, stack the remaining 500
    EXPECT_EQ(inOrder(MasterLayout{}.frames(two, odd, o), two),
              (std::vector<Rect>{{0, 0, 501, 800}, {501, 0, 500, 800}}));
    // On the right, the master's x is 1001 − 501 = 500.
    EXPECT_EQ(inOrder(SideMasterLayout(SideMasterLayout::Side::right).frames(two, odd, o), two),
              (std::vector<Rect>{{500, 0, 501, 800}, {0, 0, 500, 800}}));
    // A ratio set after construction is used as it is; the stack then has no room, and the
    // inner gap leaves its frame alone.
    LayoutOptions wide = LayoutOptions::defaults();
    wide.masterRatio = 1.2;
    // 1.2 × 982 = 1178.4 rounds to 1178, and the gap brings it to 1172. The stack starts at 9 +
    // 1178 with width 982 − 1178 = −196, and it is too small for the inner gap to touch.
    EXPECT_EQ(inOrder(MasterLayout{}.frames(two, kArea, wide), two),
              (std::vector<Rect>{{12, 12, 1172, 776}, {1187, 9, -196, 782}}));
}

}  // namespace
}  // namespace mosaro
