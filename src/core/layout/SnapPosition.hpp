#pragma once
// The fifteen fixed places a single window can be snapped to on its display.

#include <string_view>

#include "core/support/EnumTokens.hpp"
#include "core/support/Geometry.hpp"

namespace mosaro {

enum class SnapPosition {
    left, right, top, bottom,
    topLeft, topRight, bottomLeft, bottomRight,
    leftThird, centerThird, rightThird,
    leftTwoThirds, centerTwoThirds, rightTwoThirds,
    maximize,
};

template <>
struct EnumTokens<SnapPosition> {
    static constexpr std::array<std::pair<SnapPosition, std::string_view>, 15> table{{
        {SnapPosition::left, "left"},
        {SnapPosition::right, "right"},
        {SnapPosition::top, "top"},
        {SnapPosition::bottom, "bottom"},
        {SnapPosition::topLeft, "topleft"},
        {SnapPosition::topRight, "topright"},
        {SnapPosition::bottomLeft, "bottomleft"},
        {SnapPosition::bottomRight, "bottomright"},
        {SnapPosition::leftThird, "leftthird"},
        {SnapPosition::centerThird, "centerthird"},
        {SnapPosition::rightThird, "rightthird"},
        {SnapPosition::leftTwoThirds, "lefttwothirds"},
        {SnapPosition::centerTwoThirds, "centertwothirds"},
        {SnapPosition::rightTwoThirds, "righttwothirds"},
        {SnapPosition::maximize, "maximize"},
    }};
};

// German label of the arrange menu.
std::string_view title(SnapPosition position);
// Name of the system symbol drawn beside it.
std::string_view systemImage(SnapPosition position);
// The position in unit coordinates of the display (0…1, y down).
Rect unitRect(SnapPosition position);

// The snap frame in points: the area inset by the outer gap, cut at the unit rectangle,
// every edge that faces another region moved in by half the inner gap; all four values
// rounded half away from zero (width and height from the exact differences).
// When the outer gap leaves no room on an axis (the area not longer than twice the gap), the
// gap is reduced on that axis so that the frame stays inside the area and never gets a
// negative size; a NaN gap counts as 0.
Rect snapFrame(SnapPosition position, const Rect& area, double outerGap, double innerGap);

}  // namespace mosaro
