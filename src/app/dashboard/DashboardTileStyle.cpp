/*
 * Turns a tile's size and state into plain numbers (radius, border, lift, face layout). Each
 * function checks its input for non-finite values, so the drawing code can use the results without
 * further checks.
 */
#include "app/dashboard/DashboardTileStyle.hpp"

#include <algorithm>
#include <cmath>

namespace mosaro::app {

double DashboardTileStyle::cornerRadius(double width, double height) {
    // A 120 × 80 tile gives min(13.3, 10) = 10, and a 30 × 24 tile gives 4; NaN or non-positive
    // sizes give 0.
    const double r = std::min(std::min(width, height) / 6, 10.0);
    return std::isfinite(r) && r > 0 ? r : 0;
}

DashboardTileStyle::Border DashboardTileStyle::border(bool isDropTarget, bool isGrabbed, bool isSelected) {
    // The order of the tests sets the priority: a drop target that is also selected gets the drop
    // target's full-alpha border.
    if (isDropTarget) return {BorderColour::accent, 1, 2.5};
    if (isGrabbed) return {BorderColour::orange, 1, 2.5};
    if (isSelected) return {BorderColour::accent, 0.9, 2.5};
    return {BorderColour::white, 0.18, 1};
}

DashboardTileStyle::Lift DashboardTileStyle::lift(bool isDragged, bool isGrabbed) {
    if (isDragged) return {0.35, 16, 8, 1.04, 0.92};
    return {0.12, 4, 1, isGrabbed ? 1.04 : 1, 1};
}

DashboardTileStyle::Lift DashboardTileStyle::mixed(const Lift& from, const Lift& to, double progress) {
    // A non-finite progress jumps straight to the target lift; a progress above 1 carries on past
    // it, which shows a spring's overshoot.
    const double p = std::isfinite(progress) ? progress : 1;
    auto mix = [p](double a, double b) { return a + (b - a) * p; };
    return {mix(from.shadowAlpha, to.shadowAlpha), mix(from.shadowRadius, to.shadowRadius), mix(from.shadowOffsetY, to.shadowOffsetY),
            mix(from.scale, to.scale), mix(from.opacity, to.opacity)};
}

DashboardTileStyle::Face DashboardTileStyle::face(double side, bool hasInfo, const std::string& name, const std::string& title) {
    Face f;
    if (!std::isfinite(side)) side = 0;
    // For side 100: spacing 4, third 34, iconSide 34, symbolSize 27.2. For side 200: iconSide 52
    // and symbolSize 41.6, which is also 52 × 0.8, so the two branches meet.
    f.spacing = std::max(side * 0.04, 3.0);
    const double third = side * 0.34;
    f.iconSide = std::max(std::min(third, 52.0), 18.0);
    f.symbolSize = third < 52 ? std::max(third, 18.0) * 0.8 : 41.6;
    // The name needs a side above 70. The title needs a side above 120 and must differ from the
    // name.
    if (hasInfo && side > 70) {
        f.nameSize = std::max(std::min(side * 0.09, 13.0), 9.0);
        if (side > 120 && !title.empty() && title != name) f.titleSize = std::max(std::min(side * 0.07, 11.0), 8.0);
    }
    return f;
}

}  // namespace mosaro::app
