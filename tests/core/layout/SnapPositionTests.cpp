/*
 * Checks the snap positions' catalogue and the frame geometry that snapFrame computes. Each table
 * row fixes one position's config token, German title, system image name and its frame in a
 * 1000×800 area with outer gap 12 and inner gap 6, and the first test walks allCases in order
 * against the table. The other tests pin the rounding rule, the gaps between complementary
 * regions, negative and extreme gaps, and what happens when the area is too small or the gaps are
 * NaN.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string_view>

#include "core/layout/SnapPosition.hpp"

namespace mosaro {
namespace {

// One expected outcome per position; rows must stay in the order of allCases<SnapPosition>(),
// because the first test pairs them by index.
struct SnapRow {
    SnapPosition position;
    std::string_view token;
    std::string_view title;
    std::string_view image;
    Rect frame;  // in (0, 0, 1000, 800) with outer gap 12 and inner gap 6
};

// The rows agree with fractions of the area inset by the outer gap (x 12…988, y 12…788), with half
// the inner gap taken off each edge that lies inside the area. Left third: 12 to 12 + 976/3 − 3 ≈
// 334.33, width 322.33 → 322. Center third: from 337.33 + 3 = 340.33 → 340.
constexpr SnapRow kSnapRows[] = {
    {SnapPosition::left, "left", "Linke Hälfte", "rectangle.lefthalf.filled", {12, 12, 485, 776}},
    {SnapPosition::right, "right", "Rechte Hälfte", "rectangle.righthalf.filled", {503, 12, 485, 776}},
    {SnapPosition::top, "top", "Obere Hälfte", "rectangle.tophalf.filled", {12, 12, 976, 385}},
    {SnapPosition::bottom, "bottom", "Untere Hälfte", "rectangle.bottomhalf.filled", {12, 403, 976, 385}},
    {SnapPosition::topLeft, "topleft", "Oben links", "rectangle.inset.topleft.filled", {12, 12, 485, 385}},
    {SnapPosition::topRight, "topright", "Oben rechts", "rectangle.inset.topright.filled", {503, 12, 485, 385}},
    {SnapPosition::bottomLeft, "bottomleft", "Unten links", "rectangle.inset.bottomleft.filled", {12, 403, 485, 385}},
    {SnapPosition::bottomRight, "bottomright", "Unten rechts", "rectangle.inset.bottomright.filled",
     {503, 403, 485, 385}},
    {SnapPosition::leftThird, "leftthird", "Linkes Drittel", "rectangle.leftthird.inset.filled", {12, 12, 322, 776}},
    {SnapPosition::centerThird, "centerthird", "Mittleres Drittel", "rectangle.center.inset.filled",
     {340, 12, 319, 776}},
    {SnapPosition::rightThird, "rightthird", "Rechtes Drittel", "rectangle.rightthird.inset.filled",
     {666, 12, 322, 776}},
    {SnapPosition::leftTwoThirds, "lefttwothirds", "Linke zwei Drittel", "rectangle.split.3x1.fill",
     {12, 12, 648, 776}},
    {SnapPosition::centerTwoThirds, "centertwothirds", "Mittlere zwei Drittel", "rectangle.split.3x1",
     {178, 12, 645, 776}},
    {SnapPosition::rightTwoThirds, "righttwothirds", "Rechte zwei Drittel", "rectangle.split.3x1.fill",
     {340, 12, 648, 776}},
    {SnapPosition::maximize, "maximize", "Maximieren", "rectangle.inset.filled", {12, 12, 976, 776}},
};

TEST(SnapPositionTest, EveryPositionInOrderWithTokenTextsAndFrame) {
    const auto cases = allCases<SnapPosition>();
    ASSERT_EQ(cases.size(), std::size(kSnapRows));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const SnapRow& row = kSnapRows[i];
        SCOPED_TRACE(row.token);
        EXPECT_EQ(cases[i], row.position);
        EXPECT_EQ(configToken(row.position), row.token);
        // The token must round-trip: configToken followed by fromToken gives back the same
        // position.
        EXPECT_EQ(fromToken<SnapPosition>(row.token), row.position);
        EXPECT_EQ(title(row.position), row.title);
        EXPECT_EQ(systemImage(row.position), row.image);
        EXPECT_EQ(snapFrame(row.position, {0, 0, 1000, 800}, 12, 6), row.frame);
    }
}

TEST(SnapPositionTest, TokensAreCaseSensitive) {
    EXPECT_EQ(fromToken<SnapPosition>("topleft"), SnapPosition::topLeft);
    // Only the exact lowercase token matches. There is no case folding and no trimming, and an
    // empty string yields no position.
    for (std::string_view bad : {"topLeft", "Left", "MAXIMIZE", " left", "left ", ""}) {
        EXPECT_FALSE(fromToken<SnapPosition>(bad)) << bad;
    }
}

TEST(SnapPositionTest, ComplementaryHalvesLeaveTheInnerGapBetweenAndTheOuterGapAtTheEdges) {
    const Rect area{0, 0, 1000, 800};
    const Rect left = snapFrame(SnapPosition::left, area, 12, 6);
    const Rect right = snapFrame(SnapPosition::right, area, 12, 6);
    // Left ends at 497 and right starts at 503, so the 6-unit inner gap is split 3 and 3 around
    // the midline 500.
    EXPECT_EQ(right.minX() - left.maxX(), 6);
    EXPECT_EQ(left.minX(), 12);
    EXPECT_EQ(area.maxX() - right.maxX(), 12);
    // The right third ends on the unit square's edge (2/3 + 1/3 gives exactly 1): no inner gap.
    EXPECT_EQ(snapFrame(SnapPosition::rightThird, area, 12, 6).maxX(), 988);
}

// With both gaps zero the edges are plain fractions of the area. A width of 1440 divides exactly
// into thirds, while 1000 shows the rounding.
TEST(SnapPositionTest, RoundsEdgesHalfAwayFromZeroAndSizesFromExactDifferences) {
    struct Case {
        SnapPosition position;
        Rect area;
        Rect frame;
    };
    const Case cases[] = {
        {SnapPosition::leftThird, {0, 0, 1440, 900}, {0, 0, 480, 900}},
        {SnapPosition::centerTwoThirds, {0, 0, 1440, 900}, {240, 0, 960, 900}},
        // Edges 333.33… and 666.67… round to 333 and 667, but the width comes from the exact
        // difference 333.33…, not from 667 − 333.
        {SnapPosition::centerThird, {0, 0, 1000, 800}, {333, 0, 333, 800}},
        {SnapPosition::maximize, {-2.5, 0.5, 5, 10}, {-3, 1, 5, 10}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(snapFrame(c.position, c.area, 0, 0), c.frame) << configToken(c.position) << " in " << c.area;
    }
}

TEST(SnapPositionTest, NegativeOuterGapGrowsTheArea) {
    // The outer gap is taken off every side, so −10 moves the origin to −10,−10 and adds 20 to
    // each size.
    EXPECT_EQ(snapFrame(SnapPosition::maximize, {0, 0, 1000, 800}, -10, 0), (Rect{-10, -10, 1020, 820}));
}

// With gaps near the double limit, sums such as a size plus twice the gap leave the double range.
// Every position must still give a finite frame for every combination.
TEST(SnapPositionTest, ExtremeGapsGiveFiniteFrames) {
    // The configuration accepts any finite gap; -1e308 used to overflow to NaN.
    for (double outer : {-1e308, 1e308}) {
        for (double inner : {-1e308, 1e308, 0.0}) {
            for (SnapPosition p : allCases<SnapPosition>()) {
                const Rect f = snapFrame(p, {0, 0, 1000, 800}, outer, inner);
                EXPECT_TRUE(f.isFinite()) << configToken(p) << " " << outer << "/" << inner << " → " << f;
            }
        }
    }
}

TEST(SnapPositionTest, AreaWithoutRoomForTheOuterGapKeepsFramesInsideAndNeverNegative) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        Rect area;
        double outerGap;
        double innerGap;
    };
    // For example, {100,50,24,24} with gap 12 leaves exactly zero room. {0,0,20,800} leaves 20 −
    // 24 = −4 horizontally, and the width must come out as 0 rather than negative.
    const Case cases[] = {
        {{0, 0, 20, 800}, 12, 6},        // too narrow, tall enough
        {{100, 50, 24, 24}, 12, 6},      // exactly twice the gap both ways
        {{0, 0, 0, 0}, 12, 6},           // no area at all
        {{0, 0, 10, 10}, 1e308, 6},      // absurd gap
        {{0, 0, 10, 10}, 0, 40},         // inner gap wider than any region
        {{0, 0, 1000, 800}, nan, nan},   // NaN gaps count as none
    };
    for (const Case& c : cases) {
        for (SnapPosition p : allCases<SnapPosition>()) {
            const Rect f = snapFrame(p, c.area, c.outerGap, c.innerGap);
            SCOPED_TRACE(::testing::Message() << configToken(p) << " in " << c.area << " gaps " << c.outerGap
                                              << "/" << c.innerGap << " → " << f);
            // ASSERT stops the test at the first non-finite frame, since the bound checks below
            // would be meaningless for it.
            ASSERT_TRUE(f.isFinite());
            EXPECT_GE(f.width, 0);
            EXPECT_GE(f.height, 0);
            // Inside the area up to the rounding of the edges.
            EXPECT_GE(f.minX(), c.area.minX() - 0.5);
            EXPECT_LE(f.maxX(), c.area.maxX() + 1);
            EXPECT_GE(f.minY(), c.area.minY() - 0.5);
            EXPECT_LE(f.maxY(), c.area.maxY() + 1);
        }
    }
    // The narrow axis collapses onto the middle; the tall axis keeps its gap.
    EXPECT_EQ(snapFrame(SnapPosition::maximize, {0, 0, 20, 800}, 12, 6), (Rect{10, 12, 0, 776}));
    // NaN gaps behave like zero gaps, so maximize returns the area unchanged.
    EXPECT_EQ(snapFrame(SnapPosition::maximize, {0, 0, 1000, 800}, nan, nan), (Rect{0, 0, 1000, 800}));
}

}  // namespace
}  // namespace mosaro
