/*
 * Checks the scrolling strip and the grid on exact frames. The strip makes columns of columnWidth
 * × area width and shifts them so the focused column moves towards the middle, without scrolling
 * past either end. The grid fills rows left to right and lets the last row's windows share the
 * full width. Grid edges stay fractional, with and without gaps.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "core/layout/GridLayout.hpp"
#include "core/layout/ScrollingLayout.hpp"
#include "core/layout/LayoutTestSupport.hpp"

namespace mosaro {
namespace {

using layouttest::ids;
using layouttest::inOrder;
using layouttest::kArea;
using layouttest::noGaps;

// Takes the x of each window's frame in list order, so a case can compare the strip's offsets
// directly.
std::vector<double> columnXs(const FrameMap& map, const std::vector<WindowID>& windows) {
    std::vector<double> xs;
    for (const Rect& r : inOrder(map, windows)) xs.push_back(r.x);
    return xs;
}

TEST(ScrollingLayoutTest, StripScrollsTheFocusedColumnTowardsTheMiddle) {
    const ScrollingLayout scrolling;
    struct Case {
        Rect area;
        double columnWidth;
        std::size_t n;
        std::optional<std::int64_t> focused;
        std::vector<double> xs;
        double width;
    };
    // The offset is focused column centre minus area centre, capped to [0, strip − area]. Focus 1:
    // 500 + 250 − 500 = 250. Focus 2 caps at 1500 − 1000 = 500. For width 999, the column is
    // round(499.5) = 500, and 750 − 499.5 gives round(250.5) = 251.
    const std::vector<Case> cases{
        {kArea, 0.5, 2, 1, {0, 500}, 500},  // the strip fits: no offset
        {kArea, 0.5, 3, std::nullopt, {0, 500, 1000}, 500},
        {kArea, 0.5, 3, 0, {0, 500, 1000}, 500},
        {kArea, 0.5, 3, -4, {0, 500, 1000}, 500},
        {kArea, 0.5, 3, 1, {-250, 250, 750}, 500},
        {kArea, 0.5, 3, 2, {-500, 0, 500}, 500},  // capped at the strip's end
        {kArea, 0.5, 3, 7, {-500, 0, 500}, 500},
        {{0, 0, 999, 800}, 0.5, 3, 1, {-251, 249, 749}, 500},  // c = round(499.5), offset round(250.5)
        {kArea, 0.3, 5, 2, {-250, 50, 350, 650, 950}, 300},
        {{100, 20, 1000, 800}, 0.3, 5, 2, {-150, 150, 450, 750, 1050}, 300},
    };
    for (const auto& c : cases) {
        LayoutOptions o = noGaps();
        o.columnWidth = c.columnWidth;
        // No focus, or a negative one, behaves like the first column; focus past the end behaves
        // like the last.
        o.focusedIndex = c.focused;
        const auto windows = ids(c.n);
        const FrameMap map = scrolling.frames(windows, c.area, o);
        EXPECT_EQ(columnXs(map, windows), c.xs) << c.n << " windows, focus " << c.focused.value_or(-99);
        for (const Rect& r : inOrder(map, windows)) {
            EXPECT_EQ(r.width, c.width);
            EXPECT_EQ(r.y, c.area.y);
            EXPECT_EQ(r.height, c.area.height);
        }
    }
}

TEST(ScrollingLayoutTest, OneWindow) {
    const std::vector<WindowID> one{"w1"};
    LayoutOptions o = noGaps();
    // With fullscreenOnOneColumn on, a lone window fills the area; off, it keeps its 500-wide
    // column.
    EXPECT_EQ(ScrollingLayout{}.frames(one, kArea, o), (FrameMap{{"w1", {0, 0, 1000, 800}}}));
    o.fullscreenOnOneColumn = false;
    EXPECT_EQ(ScrollingLayout{}.frames(one, kArea, o), (FrameMap{{"w1", {0, 0, 500, 800}}}));
}

// Compares every field within 1e-9, because grid edges like 1000/3 are not exact.
void expectNear(const Rect& got, const Rect& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-9) << what;
    EXPECT_NEAR(got.y, want.y, 1e-9) << what;
    EXPECT_NEAR(got.width, want.width, 1e-9) << what;
    EXPECT_NEAR(got.height, want.height, 1e-9) << what;
}

TEST(GridLayoutTest, RowsFillLeftToRightAndTheLastRowSharesTheWidth) {
    const GridLayout grid;
    const double third = 1000.0 / 3;
    const double h3 = 800.0 / 3;
    struct Case {
        std::size_t n;
        std::vector<Rect> want;
    };
    // Columns are ceil(√n) and rows ceil(n / columns). For 5 windows that is 3 columns in 2 rows,
    // and the last row's 2 windows get 500 each. For 7 it is 3 × 3, and the last window spans the
    // full 1000.
    const std::vector<Case> cases{
        {1, {{0, 0, 1000, 800}}},
        {3, {{0, 0, 500, 400}, {500, 0, 500, 400}, {0, 400, 1000, 400}}},
        {4, {{0, 0, 500, 400}, {500, 0, 500, 400}, {0, 400, 500, 400}, {500, 400, 500, 400}}},
        {5, {{0, 0, third, 400}, {third, 0, third, 400}, {2 * third, 0, third, 400}, {0, 400, 500, 400},
             {500, 400, 500, 400}}},
        {7, {{0, 0, third, h3}, {third, 0, third, h3}, {2 * third, 0, third, h3}, {0, h3, third, h3},
             {third, h3, third, h3}, {2 * third, h3, third, h3}, {0, 2 * h3, 1000, h3}}},
    };
    for (const auto& c : cases) {
        const auto windows = ids(c.n);
        const auto got = inOrder(grid.frames(windows, kArea, noGaps()), windows);
        ASSERT_EQ(got.size(), c.want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            expectNear(got[i], c.want[i], std::to_string(c.n) + " windows, #" + std::to_string(i + 1));
        }
    }
    // Nine windows: a full 3 × 3 grid.
    const auto nine = ids(9);
    const auto cells = inOrder(grid.frames(nine, kArea, noGaps()), nine);
    expectNear(cells[8], {2 * third, 2 * h3, third, h3}, "ninth");
    // Fractions survive the inner gap too: nothing is rounded.
    const auto five = ids(5);
    // After the outer inset of 9 the width is 982. The second cell starts at 9 + 982/3 plus the
    // half gap of 3, and its height is 782/2 − 6 = 385.
    expectNear(grid.frames(five, kArea, LayoutOptions::defaults()).at("w2"),
               {9 + 982.0 / 3 + 3, 12, 982.0 / 3 - 6, 385}, "gapped");
}

}  // namespace
}  // namespace mosaro
