/*
 * Exercises the parts every layout shares: the kind table (tokens, menu numbers, master slots),
 * the clamping in LayoutOptions::make, the outer inset, the inner gaps and even distribution, and
 * the registry that maps each kind to its engine. It ends with checks that hold for every engine
 * at once. Engines other than scrolling must tile the area with no holes or overlaps. Every engine
 * must give one finite frame per window for degenerate areas and options, and for very large
 * window counts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/layout/LayoutEngine.hpp"
#include "core/layout/LayoutKind.hpp"
#include "core/layout/LayoutOptions.hpp"
#include "core/layout/LayoutTestSupport.hpp"

namespace mosaro {
namespace {

using layouttest::ids;
using layouttest::inOrder;
using layouttest::kArea;
using layouttest::noGaps;

// Non-finite values fed into options and rectangles to check that nothing infinite or NaN comes
// back out.
constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::nan("");

// The seven kinds must round-trip through their config token and menu number, with menu numbers
// running 1 to 7 in case order.
TEST(LayoutKindTest, TokensMenuNumbersAndMasterSlots) {
    const auto cases = allCases<LayoutKind>();
    ASSERT_EQ(cases.size(), 7u);
    const std::vector<std::string_view> tokens{"dwindle", "master", "master-left", "master-right",
                                               "centered", "scrolling", "grid"};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(configToken(cases[i]), tokens[i]);
        EXPECT_EQ(fromToken<LayoutKind>(tokens[i]), cases[i]);
        EXPECT_EQ(menuNumber(cases[i]), static_cast<int>(i) + 1);
        EXPECT_EQ(layoutKindFromMenuNumber(static_cast<long long>(i) + 1), cases[i]);
        // Only master, master-left, master-right and centered (indices 1 to 4) have a master slot;
        // dwindle, scrolling and grid do not.
        EXPECT_EQ(hasMasterSlot(cases[i]), i >= 1 && i <= 4) << tokens[i];
    }
    // Tokens match exactly: no case folding, no trimming and no camel-case alias, and the empty
    // string is rejected.
    for (std::string_view bad : {"Master", " master", "master ", "", "masterLeft"}) {
        EXPECT_FALSE(fromToken<LayoutKind>(bad)) << '"' << bad << '"';
    }
    // Menu numbers outside 1 to 7 give no kind, including zero and negatives.
    for (long long bad : {0LL, 8LL, -1LL}) EXPECT_FALSE(layoutKindFromMenuNumber(bad)) << bad;
    EXPECT_EQ(layoutKindFromMenuNumber(3), LayoutKind::masterLeft);
    EXPECT_EQ(displayName(LayoutKind::centered), "Centered Master");
    EXPECT_EQ(signatureOption(LayoutKind::grid), "\xE2\x80\x94");  // one em dash

    EXPECT_EQ(fromToken<MasterNewStatus>("slave"), MasterNewStatus::slave);
    EXPECT_FALSE(fromToken<MasterNewStatus>("Slave"));
    EXPECT_EQ(displayName(MasterNewStatus::inherit), "Rolle des fokussierten Fensters erben");
}

// make clamps the master ratio to [0.1, 0.9] and the column width to [0.2, 1.0], and stores every
// other argument unchecked.
TEST(LayoutOptionsTest, MemberwiseFormClampsRatioAndColumnWidthOnly) {
    struct Case {
        double ratio, column, wantRatio, wantColumn;
    };
    // Worked cases: 0.95 goes to 0.9 and 0.1 goes to 0.2. NaN falls to each lower bound (0.1,
    // 0.2). +inf on the ratio gives 0.9, and -inf on the column gives 0.2.
    for (const Case c : {Case{0.95, 0.1, 0.9, 0.2}, Case{0.05, 1.5, 0.1, 1.0}, Case{0.3, 0.7, 0.3, 0.7},
                         Case{kNaN, kNaN, 0.1, 0.2}, Case{kInf, -kInf, 0.9, 0.2}}) {
        const auto o = LayoutOptions::make(30, -4, 7, true, true, Axis::vertical, 2.5, c.ratio, false, true, -3,
                                           c.column, false);
        EXPECT_EQ(o.masterRatio, c.wantRatio) << c.ratio;
        EXPECT_EQ(o.columnWidth, c.wantColumn) << c.column;
        // Everything else is stored as given.
        EXPECT_EQ(o.gapsIn, 30);
        EXPECT_EQ(o.gapsOut, -4);
        EXPECT_EQ(o.focusedIndex, 7);
        EXPECT_EQ(o.forcedFirstSplit, Axis::vertical);
        EXPECT_EQ(o.splitBias, 2.5);
        EXPECT_EQ(o.centeredRightCount, -3);
        EXPECT_TRUE(o.singleWindowFillsArea && o.preserveSplit && o.alwaysCenterMaster);
        EXPECT_FALSE(o.masterOnLeft || o.fullscreenOnOneColumn);
    }
    const auto d = LayoutOptions::defaults();
    // The defaults are an inner gap of 6, an outer gap of 12, split bias 1.0, master ratio 0.55
    // and column width 0.5, with no focus, forced split or right count.
    EXPECT_EQ(d, LayoutOptions::make(6, 12, std::nullopt, false, false, std::nullopt, 1.0, 0.55, true, false,
                                     std::nullopt, 0.5, true));
    LayoutOptions changed = d;
    // centeredRightCount takes part in equality, so changing only it makes the options unequal.
    changed.centeredRightCount = 0;
    EXPECT_NE(changed, d);
    // Equal options must hash equally, so two default values give the same hash.
    EXPECT_EQ(std::hash<LayoutOptions>{}(d), std::hash<LayoutOptions>{}(LayoutOptions::defaults()));
}

TEST(LayoutEngineShared, OuterInset) {
    const auto d = LayoutOptions::defaults();
    // The inset is gapsOut minus half of gapsIn: 12 − 6/2 = 9 on each side, so 1000 × 800 becomes
    // 982 × 782 at (9, 9).
    EXPECT_EQ(LayoutEngine::outerInset(kArea, d), (Rect{9, 9, 982, 782}));
    LayoutOptions wideInner = d;
    wideInner.gapsIn = 30;
    wideInner.gapsOut = 10;  // 10 − 15 < 0: no inset, never a negative one
    EXPECT_EQ(LayoutEngine::outerInset(kArea, wideInner), kArea);
    // Too narrow to inset: the engine works in the area as given.
    EXPECT_EQ(LayoutEngine::outerInset(Rect{0, 0, 10, 800}, d), (Rect{0, 0, 10, 800}));
    EXPECT_EQ(LayoutEngine::outerInset(Rect{0, 0, 800, 19}, d), (Rect{0, 0, 800, 19}));  // 1 point tall: skipped
    // 19.5 − 2 × 9 leaves 1.5, which is more than one point, so this area is inset.
    EXPECT_EQ(LayoutEngine::outerInset(Rect{0, 0, 800, 19.5}, d), (Rect{9, 9, 782, 1.5}));
    // Gaps that are not numbers leave the area alone.
    for (double bad : {kNaN, kInf, -kInf}) {
        LayoutOptions o = d;
        o.gapsOut = bad;
        EXPECT_EQ(LayoutEngine::outerInset(kArea, o), kArea) << bad;
    }
    // An unusable area is tamed, never passed on.
    EXPECT_EQ(LayoutEngine::outerInset(Rect{kNaN, kNaN, kNaN, kNaN}, d), (Rect{0, 0, 0, 0}));
    // An infinite x and width are first held to −1e9 and 1e9, then inset by 9 as usual; the height
    // of 100 becomes 82.
    EXPECT_EQ(LayoutEngine::outerInset(Rect{-kInf, 0, kInf, 100}, d),
              (Rect{-1e9 + 9, 9, 1e9 - 18, 82}));
}

TEST(LayoutEngineShared, ApplyGapsInsetsByHalfTheInnerGapUnlessThatLeavesOnePoint) {
    const auto d = LayoutOptions::defaults();
    FrameMap frames{{"a", {9, 9, 982, 782}}, {"b", {0, 0, 4, 500}}, {"c", {0, 0, 7.5, 7.5}}, {"d", {0, 0, 7, 70}}};
    const FrameMap gapped = LayoutEngine::applyGaps(frames, d);
    // Half the inner gap (3) comes off each side: 982 − 6 = 976.
    EXPECT_EQ(gapped.at("a"), (Rect{12, 12, 976, 776}));
    EXPECT_EQ(gapped.at("b"), (Rect{0, 0, 4, 500}));    // would be −2 wide
    // 7.5 − 6 leaves 1.5 points on each axis, so this frame is inset.
    EXPECT_EQ(gapped.at("c"), (Rect{3, 3, 1.5, 1.5}));
    EXPECT_EQ(gapped.at("d"), (Rect{0, 0, 7, 70}));     // 1 wide is not more than 1 point
    LayoutOptions odd = d;
    odd.gapsIn = 5;  // never rounded
    // An inner gap of 5 takes 2.5 off each side: x = 9 + 2.5 and width = 982 − 5.
    EXPECT_EQ(LayoutEngine::applyGaps(frames, odd).at("a"), (Rect{11.5, 11.5, 977, 777}));
    for (double bad : {kNaN, kInf, -kInf}) {
        LayoutOptions o = d;
        o.gapsIn = bad;
        // A non-finite inner gap returns the whole map unchanged.
        EXPECT_EQ(LayoutEngine::applyGaps(frames, o), frames) << bad;
    }
}

// Each piece is round(length / n) long and starts at i times that; the last piece takes whatever
// is left up to the edge.
TEST(LayoutEngineShared, DistributeEvenlyLastPieceRunsToTheEdge) {
    struct Case {
        std::size_t n;
        double length;
        std::vector<double> starts, lengths;
    };
    // For example, 10 over 4: round(2.5) = 3, so the pieces are 3, 3 and 3, and the last gets 10 −
    // 9 = 1. For 2 over 5, round(0.4) = 0, so the last piece gets all 2.
    const std::vector<Case> cases{
        {4, 10, {0, 3, 6, 9}, {3, 3, 3, 1}},
        {3, 100, {0, 33, 66}, {33, 33, 34}},
        {5, 2, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 2}},
        {1, 7.5, {0}, {7.5}},
    };
    for (const auto& c : cases) {
        const auto windows = ids(c.n);
        for (Axis axis : {Axis::horizontal, Axis::vertical}) {
            // "w1" already has a frame and must be overwritten. "other" is not in the list and
            // must survive, so the map grows to n + 1.
            FrameMap map{{"w1", {-1, -1, -1, -1}}, {"other", {1, 2, 3, 4}}};
            const Rect rect = axis == Axis::horizontal ? Rect{10, 20, c.length, 50} : Rect{10, 20, 50, c.length};
            LayoutEngine::distributeEvenly(windows, rect, axis, map);
            EXPECT_EQ(map.size(), c.n + 1);
            EXPECT_EQ(map.at("other"), (Rect{1, 2, 3, 4}));
            for (std::size_t i = 0; i < c.n; ++i) {
                const Rect want = axis == Axis::horizontal ? Rect{10 + c.starts[i], 20, c.lengths[i], 50}
                                                           : Rect{10, 20 + c.starts[i], 50, c.lengths[i]};
                EXPECT_EQ(map.at(windows[i]), want) << c.n << " over " << c.length << ", piece " << i;
            }
        }
    }
    FrameMap untouched;
    LayoutEngine::distributeEvenly({}, kArea, Axis::vertical, untouched);
    EXPECT_TRUE(untouched.empty());
    // Every other window, as the centred layout deals its stack.
    const auto five = ids(5);
    FrameMap odd;
    // This overload starts at index 1 with stride 2, so only w2 and w4 are placed, and they split
    // 100 into 50 each.
    LayoutEngine::distributeEvenly(five, 1, 2, Rect{0, 0, 100, 10}, Axis::horizontal, odd);
    EXPECT_EQ(odd, (FrameMap{{"w2", {0, 0, 50, 10}}, {"w4", {50, 0, 50, 10}}}));
}

TEST(LayoutRegistryTest, EveryKindHasItsEngine) {
    // The registry must hand back an engine that reports the kind it was asked for.
    for (LayoutKind kind : allCases<LayoutKind>()) EXPECT_EQ(LayoutRegistry::engine(kind).kind(), kind);
}

TEST(LayoutEngineArrange, SingleWindowRule) {
    const std::vector<WindowID> one{"w1"};
    const auto d = LayoutOptions::defaults();
    LayoutOptions fill = d;
    fill.singleWindowFillsArea = true;
    // The full area after the outer inset of 9 and half the inner gap of 3: 1000 − 18 − 6 = 976
    // wide.
    const Rect whole{12, 12, 976, 776};
    // Laid out beside an invisible second window: A = (9, 9, 982, 782), cut where a second
    // window would take the rest, then the inner gap.
    struct Case {
        LayoutKind kind;
        Rect lone;
    };
    // Worked cuts on the 982-wide area: master takes round(0.55 × 982) = 540, minus the 6-point
    // gap, giving 534. masterRight starts at 9 + 982 − 540 + 3 = 454. Dwindle and grid halve it to
    // 491, minus 6, giving 485.
    for (const Case c : {Case{LayoutKind::dwindle, {12, 12, 485, 776}}, Case{LayoutKind::master, {12, 12, 534, 776}},
                         Case{LayoutKind::masterLeft, {12, 12, 534, 776}},
                         Case{LayoutKind::masterRight, {454, 12, 534, 776}},
                         Case{LayoutKind::centered, {12, 12, 534, 776}}, Case{LayoutKind::grid, {12, 12, 485, 776}},
                         Case{LayoutKind::scrolling, whole}}) {
        const auto& engine = LayoutRegistry::engine(c.kind);
        EXPECT_EQ(engine.arrange(one, kArea, d), (FrameMap{{"w1", c.lone}})) << c.kind;
        EXPECT_EQ(engine.arrange(one, kArea, fill), (FrameMap{{"w1", whole}})) << c.kind;
        // frames with one window always fills the area; only arrange applies the lone-window cut,
        // and singleWindowFillsArea turns that cut off.
        EXPECT_EQ(engine.frames(one, kArea, d), (FrameMap{{"w1", whole}})) << c.kind;
        EXPECT_TRUE(engine.arrange({}, kArea, d).empty()) << c.kind;
        EXPECT_TRUE(engine.frames({}, kArea, d).empty()) << c.kind;
    }
    // Scrolling ignores the rule even when the lone column does not fill the area.
    LayoutOptions column = noGaps();
    column.fullscreenOnOneColumn = false;
    // With no gaps and fullscreenOnOneColumn off, the lone column keeps its 0.5 × 1000 width
    // instead of filling.
    EXPECT_EQ(LayoutRegistry::engine(LayoutKind::scrolling).arrange(one, kArea, column),
              (FrameMap{{"w1", {0, 0, 500, 800}}}));
    // Two windows are passed through unchanged.
    const auto two = ids(2);
    // With two windows, arrange returns exactly what frames gives.
    EXPECT_EQ(LayoutRegistry::engine(LayoutKind::grid).arrange(two, kArea, d),
              LayoutRegistry::engine(LayoutKind::grid).frames(two, kArea, d));
}

// Every layout but the scrolling strip cuts its area into frames that cover it exactly,
// without overlaps, at every window count and also at odd widths where rounding matters.
TEST(LayoutEngineInvariants, NonScrollingLayoutsTileTheAreaExactly) {
    for (LayoutKind kind : allCases<LayoutKind>()) {
        if (kind == LayoutKind::scrolling) continue;
        // The second area has a negative origin and an odd width, so rounded cuts must still add
        // up to 1003.
        for (const Rect area : {kArea, Rect{-1001, 37, 1003, 767}}) {
            for (std::size_t n = 1; n <= 13; ++n) {
                const auto windows = ids(n);
                const FrameMap map = LayoutRegistry::engine(kind).frames(windows, area, noGaps());
                ASSERT_EQ(map.size(), n);
                double covered = 0;
                for (const auto& [id, f] : map) {
                    // A tolerance of 1e-9 lets fractional grid edges sit at the area's edge after
                    // floating-point sums.
                    EXPECT_TRUE(f.x >= area.minX() && f.maxX() <= area.maxX() + 1e-9 && f.y >= area.minY() &&
                                f.maxY() <= area.maxY() + 1e-9 && f.width > 0 && f.height > 0)
                        << kind << ' ' << n << ' ' << id << ' ' << f;
                    covered += f.width * f.height;
                    for (const auto& [other, g] : map) {
                        if (other == id) continue;
                        const Rect common = f.intersection(g);
                        // The grid's fractional edges may overlap by a rounding error, never more.
                        EXPECT_TRUE(common.isNull() || !(common.width > 1e-9 && common.height > 1e-9))
                            << kind << ' ' << id << " overlaps " << other;
                    }
                }
                // The summed frame areas must equal the area; together with the overlap check this
                // leaves no holes.
                EXPECT_NEAR(covered, area.width * area.height, 1e-6) << kind << ' ' << n;
            }
        }
    }
}

// Degenerate input of every kind: each window still gets exactly one finite frame.
TEST(LayoutEngineInvariants, DegenerateInputGivesOneFiniteFramePerWindow) {
    const auto d = LayoutOptions::defaults();
    // Zero, sub-point, negative, NaN, infinite and near-overflow areas; each must still give
    // finite frames.
    std::vector<Rect> areas{kArea,
                            {0, 0, 0, 0},
                            {5, 5, 0.5, 0.25},
                            {0, 0, -300, -200},
                            {kNaN, kNaN, kNaN, kNaN},
                            {0, 0, kInf, 800},
                            {-kInf, -kInf, kInf, kInf},
                            {1e308, -1e308, 1e308, 1e308}};
    std::vector<LayoutOptions> options{d};
    // Each value is applied to its own copy of the defaults, so each option entry varies a single
    // field.
    auto vary = [&](auto apply) {
        for (double v : {kNaN, kInf, -kInf, 1e300, -1e300, 0.0, 5.0, -2.0}) {
            LayoutOptions o = d;
            apply(o, v);
            options.push_back(o);
        }
    };
    vary([](LayoutOptions& o, double v) { o.gapsIn = v; });
    vary([](LayoutOptions& o, double v) { o.gapsOut = v; });
    vary([](LayoutOptions& o, double v) { o.masterRatio = v; });
    vary([](LayoutOptions& o, double v) { o.columnWidth = v; });
    vary([](LayoutOptions& o, double v) {
        o.splitBias = v;
        // preserveSplit follows the sign, so both the preserved and the free split paths see the
        // odd bias.
        o.preserveSplit = v > 0;
    });
    // The int64 extremes and −1 go into both index fields, and the flag fields are toggled with
    // the sign.
    for (std::int64_t v : {std::numeric_limits<std::int64_t>::min(), std::int64_t{-1},
                           std::numeric_limits<std::int64_t>::max()}) {
        LayoutOptions o = d;
        o.focusedIndex = v;
        o.centeredRightCount = v;
        o.alwaysCenterMaster = v > 0;
        o.masterOnLeft = v > 0;
        options.push_back(o);
    }
    for (LayoutKind kind : allCases<LayoutKind>()) {
        const auto& engine = LayoutRegistry::engine(kind);
        for (std::size_t n : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}, std::size_t{40}}) {
            const auto windows = ids(n);
            for (const Rect& area : areas) {
                for (const LayoutOptions& o : options) {
                    const FrameMap map = engine.arrange(windows, area, o);
                    // Every window must get exactly one frame, whatever the input.
                    ASSERT_EQ(map.size(), n) << kind << ' ' << area;
                    for (const auto& id : windows) {
                        const auto found = map.find(id);
                        ASSERT_NE(found, map.end()) << kind << ' ' << id;
                        EXPECT_TRUE(found->second.isFinite())
                            << kind << " n=" << n << " area " << area << " gives " << found->second;
                    }
                }
            }
        }
    }
}

TEST(LayoutEngineInvariants, HugeWindowCounts) {
    // 20000 windows check that no engine's frames become non-finite when each slice is tiny.
    const auto windows = ids(20000);
    for (LayoutKind kind : allCases<LayoutKind>()) {
        const FrameMap map = LayoutRegistry::engine(kind).arrange(windows, kArea, LayoutOptions::defaults());
        ASSERT_EQ(map.size(), windows.size()) << kind;
        for (const auto& [id, f] : map) ASSERT_TRUE(f.isFinite()) << kind << ' ' << id;
    }
}

}  // namespace
}  // namespace mosaro
