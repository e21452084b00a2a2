/*
 * Tests for the dwindle layout, where each window takes half of the space still free and the last
 * takes the rest. The cut is side by side when width ≥ height × splitBias, otherwise top and
 * bottom. forcedFirstSplit fixes only the first cut, while preserveSplit makes the cuts alternate.
 * Halving gives the odd point to the first half, and gaps inset the outer area and then each
 * frame.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/layout/DwindleLayout.hpp"
#include "core/layout/LayoutTestSupport.hpp"

namespace mosaro {
namespace {

using layouttest::ids;
using layouttest::inOrder;
using layouttest::kArea;
using layouttest::noGaps;

// With four windows on 1000×800: w1 takes the left half, 500×800. The taller remainder is cut top
// and bottom, giving 500×400 each. The last 500×400 is cut side by side into 250s.
TEST(DwindleLayoutTest, WindowsHalveTheFreeArea) {
    const DwindleLayout dwindle;
    struct Case {
        std::size_t n;
        std::vector<Rect> want;
    };
    const std::vector<Case> cases{
        {1, {{0, 0, 1000, 800}}},
        {2, {{0, 0, 500, 800}, {500, 0, 500, 800}}},
        {3, {{0, 0, 500, 800}, {500, 0, 500, 400}, {500, 400, 500, 400}}},
        {4, {{0, 0, 500, 800}, {500, 0, 500, 400}, {500, 400, 250, 400}, {750, 400, 250, 400}}},
    };
    for (const auto& c : cases) {
        const auto windows = ids(c.n);
        EXPECT_EQ(inOrder(dwindle.frames(windows, kArea, noGaps()), windows), c.want) << c.n << " windows";
    }
    EXPECT_EQ(dwindle.arrange(ids(1), kArea, noGaps()), (FrameMap{{"w1", {0, 0, 500, 800}}}));
}

// 1000 ≥ 800 × 1.5 = 1200 is false, so the cut is top and bottom. A NaN bias makes the comparison
// false too. A 600×600 square with bias 1 is cut side by side.
TEST(DwindleLayoutTest, SplitBiasDecidesTheCut) {
    const DwindleLayout dwindle;
    const auto two = ids(2);
    LayoutOptions o = noGaps();
    o.splitBias = 1.5;  // 1000 < 800 × 1.5
    EXPECT_EQ(dwindle.frames(two, kArea, o).at("w1"), (Rect{0, 0, 1000, 400}));
    o.splitBias = std::nan("");  // undecidable: vertical
    EXPECT_EQ(dwindle.frames(two, kArea, o).at("w1"), (Rect{0, 0, 1000, 400}));
    o.splitBias = 1.0;  // a square is cut side by side (width ≥ height holds with equality)
    EXPECT_EQ(dwindle.frames(two, Rect{0, 0, 600, 600}, o).at("w1"), (Rect{0, 0, 300, 600}));
}

// On portrait 800×1000 the forced first cut is side by side. Later cuts follow the shape:
// 400×1000, then 400×500, both cut top and bottom. With preserveSplit they alternate instead, so
// the third cut gives 200×500.
TEST(DwindleLayoutTest, ForcedFirstSplitWithAndWithoutPreserveSplit) {
    const DwindleLayout dwindle;
    const auto four = ids(4);
    const Rect portrait{0, 0, 800, 1000};
    LayoutOptions o = noGaps();
    o.forcedFirstSplit = Axis::horizontal;
    EXPECT_EQ(inOrder(dwindle.frames(four, portrait, o), four),
              (std::vector<Rect>{{0, 0, 400, 1000}, {400, 0, 400, 500}, {400, 500, 400, 250}, {400, 750, 400, 250}}));
    o.preserveSplit = true;
    EXPECT_EQ(inOrder(dwindle.frames(four, portrait, o), four),
              (std::vector<Rect>{{0, 0, 400, 1000}, {400, 0, 400, 500}, {400, 500, 200, 500}, {600, 500, 200, 500}}));
    // preserveSplit without a forced axis alternates from the axis the area suggests.
    o.forcedFirstSplit.reset();
    EXPECT_EQ(inOrder(dwindle.frames(four, kArea, o), four),
              (std::vector<Rect>{{0, 0, 500, 800}, {500, 0, 500, 400}, {500, 400, 250, 400}, {750, 400, 250, 400}}));
    EXPECT_EQ(inOrder(dwindle.frames(four, portrait, o), four),
              (std::vector<Rect>{{0, 0, 800, 500}, {0, 500, 400, 500}, {400, 500, 400, 250}, {400, 750, 400, 250}}));
}

// 999 splits into 500 and 499. 1001 splits into 501 and 500, with the second half starting at 7 +
// 501 = 508.
TEST(DwindleLayoutTest, HalvesGiveTheOddPointToTheFirst) {
    EXPECT_EQ(DwindleLayout::halve({0, 0, 999, 10}, Axis::horizontal),
              (std::pair<Rect, Rect>{{0, 0, 500, 10}, {500, 0, 499, 10}}));
    EXPECT_EQ(DwindleLayout::halve({5, 7, 10, 1001}, Axis::vertical),
              (std::pair<Rect, Rect>{{5, 7, 10, 501}, {5, 508, 10, 500}}));
}

TEST(DwindleLayoutTest, DefaultGapsOnTheOuterAndInnerEdges) {
    // Trace: the first half spans x 9..500; inset by 3 it is x 12, width 485. The second starts at
    // 500 + 3 = 503, and the height is 782 − 6 = 776.
    const auto two = ids(2);
    // A = (9, 9, 982, 782), halves of 491; then 3 points of inner gap on every side.
    EXPECT_EQ(inOrder(DwindleLayout{}.frames(two, kArea, LayoutOptions::defaults()), two),
              (std::vector<Rect>{{12, 12, 485, 776}, {503, 12, 485, 776}}));
}

}  // namespace
}  // namespace mosaro
