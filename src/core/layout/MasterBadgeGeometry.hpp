#pragma once
// Size and place of the master badge, the small label at the top of a layout's master
// window, and of its slightly larger click target. Unrounded points, y down.

#include "core/support/Geometry.hpp"

namespace mosaro {

struct MasterBadgeGeometry {
    static constexpr double titleBarHeight = 28;
    static constexpr double height = 20;
    static constexpr double minimumWidth = 68;
    static constexpr double horizontalPadding = 22;
    static constexpr double hitSlop = 4;

    // The label's measured width plus padding, at least minimumWidth.
    static double width(double labelWidth);
    // Centred horizontally on the window, vertically in the middle of its title bar.
    static Rect badgeRect(const Rect& window, double labelWidth);
    // The badge grown by hitSlop on every side.
    static Rect hitRect(const Rect& window, double labelWidth);
};

}  // namespace mosaro
