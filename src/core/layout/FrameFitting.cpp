/*
 * Adjusts frames so windows stay reachable. fitted grows a slot to the minimum size and clamps it
 * into the area; movedInside shrinks a frame and then clamps it. liesWithin measures how much of a
 * frame the screens cover, and shownAgain combines these with DisplayAssignment to choose the
 * display a frame is moved onto. fitted and movedInside return non-finite input unchanged.
 */
#include "core/layout/FrameFitting.hpp"

#include <algorithm>
#include <cmath>

#include "core/layout/DisplayAssignment.hpp"
#include "core/layout/OverlayGeometry.hpp"

namespace mosaro {

namespace {

double atLeast(double value, std::optional<double> minimum) {
    // A missing or non-finite minimum leaves the value as it is; a minimum below the value never
    // shrinks it.
    if (!minimum || !std::isfinite(*minimum)) return value;
    return std::max(value, *minimum);
}

}  // namespace

Rect FrameFitting::fitted(const Rect& slot, std::optional<Size> minimum, const Rect& area, bool columnsBeyondEdge) {
    if (!slot.isFinite() || !area.isFinite() || area.width <= 0 || area.height <= 0) return slot;
    Rect frame = slot;
    frame.width = atLeast(slot.width, minimum ? std::optional(minimum->width) : std::nullopt);
    frame.height = atLeast(slot.height, minimum ? std::optional(minimum->height) : std::nullopt);
    // Tested on the original slot, not the grown frame; a slot whose edge only touches the area's
    // edge already counts as waiting beyond it.
    const bool waitingColumn = columnsBeyondEdge && (slot.maxX() <= area.minX() || slot.minX() >= area.maxX());
    Rect inside = OverlayGeometry::clamped(frame, area, 0);
    // Only x is restored; y and the size keep their clamped values.
    if (waitingColumn) inside.x = slot.x;
    return inside;
}

Rect FrameFitting::movedInside(const Rect& frame, const Rect& area) {
    if (!frame.isFinite() || !area.isFinite()) return frame;
    Rect shrunk = frame;
    shrunk.width = std::min(frame.width, area.width);
    shrunk.height = std::min(frame.height, area.height);
    return OverlayGeometry::clamped(shrunk, area, 0);
}

bool FrameFitting::liesWithin(const Rect& frame, std::span<const Rect> areas) {
    const double whole = frame.width * frame.height;
    // Frames with no positive finite area count as lying within, so they are never moved for
    // coverage.
    if (!std::isfinite(whole) || whole <= 0) return true;
    double covered = 0;
    for (const Rect& area : areas) {
        const Rect common = frame.intersection(area);
        if (!common.isNull() && common.width > 0 && common.height > 0) covered += common.width * common.height;
    }
    // Rounding of fractional frames aside.
    return covered >= whole - 0.5;
}

Rect FrameFitting::shownAgain(const Rect& frame, Size smallest, std::span<const Rect> screens, std::span<const Rect> areas) {
    if (areas.empty()) return frame;
    // A non-finite frame is replaced by one of the smallest size at the origin and is then tested
    // like any other frame.
    Rect target = frame.isFinite() ? frame : Rect{0, 0, smallest.width, smallest.height};
    const bool bigEnough = target.width >= smallest.width && target.height >= smallest.height;
    if (bigEnough && liesWithin(target, screens)) return target;
    target.width = std::max(target.width, smallest.width);
    target.height = std::max(target.height, smallest.height);
    // The display is chosen for the grown frame, so growing can change which area it overlaps
    // most.
    return movedInside(target, areas[DisplayAssignment::displayIndex(target, areas)]);
}

}  // namespace mosaro
