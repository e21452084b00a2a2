#include "core/layout/SnapPosition.hpp"

#include "core/layout/LayoutEngine.hpp"

#include <algorithm>
#include <cmath>

namespace mosaro {

std::string_view title(SnapPosition p) {
    switch (p) {
        case SnapPosition::left: return "Linke Hälfte";
        case SnapPosition::right: return "Rechte Hälfte";
        case SnapPosition::top: return "Obere Hälfte";
        case SnapPosition::bottom: return "Untere Hälfte";
        case SnapPosition::topLeft: return "Oben links";
        case SnapPosition::topRight: return "Oben rechts";
        case SnapPosition::bottomLeft: return "Unten links";
        case SnapPosition::bottomRight: return "Unten rechts";
        case SnapPosition::leftThird: return "Linkes Drittel";
        case SnapPosition::centerThird: return "Mittleres Drittel";
        case SnapPosition::rightThird: return "Rechtes Drittel";
        case SnapPosition::leftTwoThirds: return "Linke zwei Drittel";
        case SnapPosition::centerTwoThirds: return "Mittlere zwei Drittel";
        case SnapPosition::rightTwoThirds: return "Rechte zwei Drittel";
        case SnapPosition::maximize: return "Maximieren";
    }
    return {};
}

std::string_view systemImage(SnapPosition p) {
    switch (p) {
        case SnapPosition::left: return "rectangle.lefthalf.filled";
        case SnapPosition::right: return "rectangle.righthalf.filled";
        case SnapPosition::top: return "rectangle.tophalf.filled";
        case SnapPosition::bottom: return "rectangle.bottomhalf.filled";
        case SnapPosition::topLeft: return "rectangle.inset.topleft.filled";
        case SnapPosition::topRight: return "rectangle.inset.topright.filled";
        case SnapPosition::bottomLeft: return "rectangle.inset.bottomleft.filled";
        case SnapPosition::bottomRight: return "rectangle.inset.bottomright.filled";
        case SnapPosition::leftThird: return "rectangle.leftthird.inset.filled";
        case SnapPosition::centerThird: return "rectangle.center.inset.filled";
        case SnapPosition::rightThird: return "rectangle.rightthird.inset.filled";
        case SnapPosition::leftTwoThirds: return "rectangle.split.3x1.fill";
        case SnapPosition::centerTwoThirds: return "rectangle.split.3x1";
        case SnapPosition::rightTwoThirds: return "rectangle.split.3x1.fill";
        case SnapPosition::maximize: return "rectangle.inset.filled";
    }
    return {};
}

Rect unitRect(SnapPosition p) {
    constexpr double third = 1.0 / 3.0;
    constexpr double twoThirds = 2.0 / 3.0;
    constexpr double sixth = 1.0 / 6.0;
    switch (p) {
        case SnapPosition::left: return {0, 0, 0.5, 1};
        case SnapPosition::right: return {0.5, 0, 0.5, 1};
        case SnapPosition::top: return {0, 0, 1, 0.5};
        case SnapPosition::bottom: return {0, 0.5, 1, 0.5};
        case SnapPosition::topLeft: return {0, 0, 0.5, 0.5};
        case SnapPosition::topRight: return {0.5, 0, 0.5, 0.5};
        case SnapPosition::bottomLeft: return {0, 0.5, 0.5, 0.5};
        case SnapPosition::bottomRight: return {0.5, 0.5, 0.5, 0.5};
        case SnapPosition::leftThird: return {0, 0, third, 1};
        case SnapPosition::centerThird: return {third, 0, third, 1};
        case SnapPosition::rightThird: return {twoThirds, 0, third, 1};
        case SnapPosition::leftTwoThirds: return {0, 0, twoThirds, 1};
        case SnapPosition::centerTwoThirds: return {sixth, 0, twoThirds, 1};
        case SnapPosition::rightTwoThirds: return {third, 0, twoThirds, 1};
        case SnapPosition::maximize: return {0, 0, 1, 1};
    }
    return {0, 0, 1, 1};
}

namespace {
// The outer gap to inset one axis of the given length by. A gap that leaves room is used as
// it stands (a negative gap grows the area, as configured). When the area is not longer than
// twice the gap, the gap shrinks to half the length so the frame collapses onto the area's
// middle instead of turning inside out; an area of no length keeps its edge.
double usableGap(double gap, double length) {
    if (length > 2 * gap) return gap;
    return length > 0 ? length / 2 : 0;
}

// A NaN gap (a configured "nan") counts as no gap rather than poisoning every edge.
// A gap as the frame uses it: NaN counts as 0, and any value is held within the same bound
// that the layout engines put on areas, so that no gap can make the frame NaN or infinite.
double usableGapValue(double gap) {
    if (std::isnan(gap)) return 0;
    return std::clamp(gap, -LayoutEngine::kAreaLimit, LayoutEngine::kAreaLimit);
}
}  // namespace

Rect snapFrame(SnapPosition position, const Rect& area, double outerGap, double innerGap) {
    outerGap = usableGapValue(outerGap);
    innerGap = usableGapValue(innerGap);
    const double gx = usableGap(outerGap, area.width);
    const double gy = usableGap(outerGap, area.height);
    const Rect b{area.x + gx, area.y + gy, std::max(area.width - 2 * gx, 0.0), std::max(area.height - 2 * gy, 0.0)};
    const Rect u = unitRect(position);
    double left = b.minX() + b.width * u.x;
    double right = b.minX() + b.width * (u.x + u.width);
    double top = b.minY() + b.height * u.y;
    double bottom = b.minY() + b.height * (u.y + u.height);
    const double regionMidX = (left + right) / 2;
    const double regionMidY = (top + bottom) / 2;
    const double g = innerGap * 0.5;
    if (u.x > 0.0001) left += g;
    if (u.x + u.width < 0.9999) right -= g;
    if (u.y > 0.0001) top += g;
    if (u.y + u.height < 0.9999) bottom -= g;
    // An inner gap wider than the region would turn it inside out (and push it off its own
    // place): collapse it onto the region's middle instead.
    if (right < left) left = right = regionMidX;
    if (bottom < top) top = bottom = regionMidY;
    return {std::round(left), std::round(top), std::round(right - left), std::round(bottom - top)};
}

}  // namespace mosaro
