/*
 * Checks the pure geometry behind overlays. It covers the master badge's width and its centred
 * badge and hit rects, and where a panel sits under an anchor. It also covers the rect that covers
 * the panel plus another window, moving a rect inside screen bounds without resizing, and telling
 * whether a window is a button's popover. Nothing here rounds, and NaN or empty input falls back
 * to a defined rect or answer.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "core/layout/MasterBadgeGeometry.hpp"
#include "core/layout/OverlayGeometry.hpp"

namespace mosaro {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(MasterBadgeGeometryTest, WidthBadgeAndHitRect) {
    // The width is at least 68, reached for 30 and for NaN input; 60 gives 82.
    EXPECT_EQ(MasterBadgeGeometry::width(30), 68);
    EXPECT_EQ(MasterBadgeGeometry::width(60), 82);
    EXPECT_EQ(MasterBadgeGeometry::width(kNaN), 68);
    // The badge is centred: 100 + (800 − 82) / 2 = 459, and it sits 4 below the window's top.
    EXPECT_EQ(MasterBadgeGeometry::badgeRect({100, 50, 800, 600}, 60), (Rect{459, 54, 82, 20}));
    // The hit rect is the badge grown by 4 on every side.
    EXPECT_EQ(MasterBadgeGeometry::hitRect({100, 50, 800, 600}, 60), (Rect{455, 50, 90, 28}));
    // Nothing rounds: an odd window width leaves a half-point position.
    EXPECT_EQ(MasterBadgeGeometry::badgeRect({0, 0, 101, 50}, 0), (Rect{16.5, 4, 68, 20}));
}

TEST(OverlayGeometryTest, NaturalAndCoveringRect) {
    // The natural rect starts 8 left of the anchor and 6 below its bottom (100 + 20 + 6 = 126), at
    // the given size.
    const Rect natural = OverlayGeometry::naturalRect({200, 100, 20, 20}, {240, 300});
    EXPECT_EQ(natural, (Rect{192, 126, 240, 300}));
    // The union of the two rects spans 180..480 × 110..426, and the margin of 4 grows it to 308 ×
    // 324.
    EXPECT_EQ(OverlayGeometry::coveringRect(natural, Rect{180, 110, 300, 120}, 4), (Rect{176, 106, 308, 324}));
    for (const std::optional<Rect>& none :
         {std::optional<Rect>{}, std::optional<Rect>{Rect::null()}, std::optional<Rect>{Rect{180, 110, 0, 120}},
          std::optional<Rect>{Rect{180, 110, 300, 0}}, std::optional<Rect>{Rect{180, 110, kNaN, 120}}}) {
        EXPECT_EQ(OverlayGeometry::coveringRect(natural, none, 4), natural);
    }
}

TEST(OverlayGeometryTest, ClampedMovesInsideWithoutResizing) {
    struct Case {
        Rect rect, bounds;
        double margin;
        Rect expected;
    };
    const Rect screen{0, 0, 1440, 900};
    // 1300 + 240 passes 1440 − 8, so x becomes 1192; 700 + 300 passes 892, so y becomes 592. A
    // rect wider than the bounds minus margins starts at the margin, and empty or null bounds
    // leave it as it is.
    const Case cases[] = {
        {{1300, 700, 240, 300}, screen, 8, {1192, 592, 240, 300}},
        {{-50, -50, 240, 300}, screen, 8, {8, 8, 240, 300}},
        {{100, 100, 240, 300}, screen, 8, {100, 100, 240, 300}},
        {{500, 100, 1430, 300}, screen, 8, {8, 100, 1430, 300}},    // too wide: starts at the margin
        {{500, 100, 1424, 300}, screen, 8, {8, 100, 1424, 300}},    // exactly fits
        {{1300, 700, 240, 300}, {0, 0, 0, 900}, 8, {1300, 700, 240, 300}},  // empty bounds
        {{1300, 700, 240, 300}, Rect::null(), 8, {1300, 700, 240, 300}},
        {{kNaN, 700, 240, 300}, screen, 8, {8, 592, 240, 300}},     // a NaN position lands inside
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OverlayGeometry::clamped(c.rect, c.bounds, c.margin), c.expected) << c.rect << " in " << c.bounds;
    }
}

TEST(OverlayGeometryTest, RecognisesTheSystemPopoverOfAButton) {
    const Rect button{200, 100, 14, 14};
    struct Case {
        Rect window;
        bool popover;
    };
    // The window's left edge must be within 10 of the button's (205 passes, 220 fails). Its top
    // may lie just below the button's bottom at 114 (118 passes, 130 fails) or up to 40 above the
    // button's top (60 passes, 59 fails).
    const Case cases[] = {
        {{205, 118, 300, 120}, true},
        {{220, 118, 300, 120}, false},  // left edge 20 away
        {{205, 130, 300, 120}, false},  // top 16 below the button
        {{205, 60, 300, 120}, true},    // top exactly 40 above the button's top
        {{205, 59, 300, 120}, false},
        {{205, 118, 0, 120}, false},    // empty
        {{kNaN, 118, 300, 120}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OverlayGeometry::isPopover(c.window, button, 10), c.popover) << c.window;
    }
}

}  // namespace
}  // namespace mosaro
