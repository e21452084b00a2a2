/*
 * Computes where menu overlays appear. A menu starts at a natural place under its anchor and is
 * moved inside the usable screen area by clamped. coveringRect can widen that rectangle over the
 * system pop-over, which isPopover recognises.
 */
#include "core/layout/OverlayGeometry.hpp"

#include <cmath>

namespace mosaro {

Rect OverlayGeometry::naturalRect(const Rect& anchor, Size contentSize) {
    return {anchor.minX() - 8, anchor.maxY() + 6, contentSize.width, contentSize.height};
}

Rect OverlayGeometry::coveringRect(const Rect& natural, const std::optional<Rect>& systemPopover, double bleed) {
    if (!systemPopover || systemPopover->isEmpty()) return natural;
    return natural.unionWith(*systemPopover).insetBy(-bleed, -bleed);
}

namespace {

// One axis of the clamp. fmin/fmax let a NaN position fall back into the bounds.
double clampedStart(double start, double length, double boundsMin, double boundsLength, double margin) {
    // Applies only when the rectangle fits with a margin on both sides; with bounds 0…1000, margin
    // 8 and length 300, the start is held between 8 and 692.
    if (length <= boundsLength - 2 * margin) {
        return std::fmin(std::fmax(start, boundsMin + margin), boundsMin + boundsLength - margin - length);
    }
    // A rectangle too long for the bounds is pinned to the near edge plus the margin, and its far
    // side overflows.
    return boundsMin + margin;
}

}  // namespace

Rect OverlayGeometry::clamped(const Rect& rect, const Rect& bounds, double margin) {
    if (bounds.isEmpty()) return rect;
    return {clampedStart(rect.minX(), rect.width, bounds.minX(), bounds.width, margin),
            clampedStart(rect.minY(), rect.height, bounds.minY(), bounds.height, margin), rect.width, rect.height};
}

Rect OverlayGeometry::menuRect(const Rect& anchor, Size contentSize, const Rect& usableArea) {
    return clamped(naturalRect(anchor, contentSize), usableArea, menuMargin);
}

bool OverlayGeometry::isPopover(const Rect& window, const Rect& button, double tolerance) {
    if (window.isEmpty()) return false;
    return std::abs(window.minX() - button.minX()) < tolerance && window.minY() >= button.minY() - 40 &&
           window.minY() - button.maxY() < tolerance;
}

}  // namespace mosaro
