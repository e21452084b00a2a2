/*
 * Computes the badge's width from its label, centres the badge on the window's title bar, and
 * derives the larger click target from that placement.
 */
#include "core/layout/MasterBadgeGeometry.hpp"

#include <algorithm>

namespace mosaro {

double MasterBadgeGeometry::width(double labelWidth) {
    // std::max keeps the minimum when the measured width is NaN.
    return std::max(minimumWidth, labelWidth + horizontalPadding);
}

Rect MasterBadgeGeometry::badgeRect(const Rect& window, double labelWidth) {
    const double w = width(labelWidth);
    // With a 28-point title bar and a 20-point badge, the badge starts 4 points below the window's
    // top edge.
    const double top = (titleBarHeight - height) * 0.5;
    return {window.midX() - w * 0.5, window.minY() + top, w, height};
}

Rect MasterBadgeGeometry::hitRect(const Rect& window, double labelWidth) {
    return badgeRect(window, labelWidth).insetBy(-hitSlop, -hitSlop);
}

}  // namespace mosaro
