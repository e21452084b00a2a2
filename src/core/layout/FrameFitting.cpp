#include "core/layout/FrameFitting.hpp"

#include <algorithm>
#include <cmath>

namespace mosaro {

namespace {

// One axis: the start of a span of `length` placed at `start`, moved into [low, high).
double startInside(double start, double length, double low, double high) {
    if (length >= high - low) return low;
    return std::clamp(start, low, high - length);
}

double atLeast(double value, std::optional<double> minimum) {
    if (!minimum || !std::isfinite(*minimum)) return value;
    return std::max(value, *minimum);
}

}  // namespace

Rect FrameFitting::fitted(const Rect& slot, std::optional<Size> minimum, const Rect& area, bool columnsBeyondEdge) {
    if (!slot.isFinite() || !area.isFinite() || area.width <= 0 || area.height <= 0) return slot;
    Rect frame = slot;
    frame.width = atLeast(slot.width, minimum ? std::optional(minimum->width) : std::nullopt);
    frame.height = atLeast(slot.height, minimum ? std::optional(minimum->height) : std::nullopt);
    const bool waitingColumn = columnsBeyondEdge && (slot.maxX() <= area.minX() || slot.minX() >= area.maxX());
    if (!waitingColumn) frame.x = startInside(slot.x, frame.width, area.minX(), area.maxX());
    frame.y = startInside(slot.y, frame.height, area.minY(), area.maxY());
    return frame;
}

Rect FrameFitting::movedInside(const Rect& frame, const Rect& area) {
    if (!frame.isFinite() || !area.isFinite()) return frame;
    Rect moved = frame;
    moved.width = std::min(frame.width, area.width);
    moved.height = std::min(frame.height, area.height);
    moved.x = startInside(frame.x, moved.width, area.minX(), area.maxX());
    moved.y = startInside(frame.y, moved.height, area.minY(), area.maxY());
    return moved;
}

bool FrameFitting::liesWithin(const Rect& frame, std::span<const Rect> areas) {
    const double whole = frame.width * frame.height;
    if (!std::isfinite(whole) || whole <= 0) return true;
    double covered = 0;
    for (const Rect& area : areas) {
        const Rect common = frame.intersection(area);
        if (!common.isNull() && common.width > 0 && common.height > 0) covered += common.width * common.height;
    }
    // Rounding of fractional frames aside.
    return covered >= whole - 0.5;
}

}  // namespace mosaro
