#pragma once
// Placement of the menu overlays shown below a master badge or a title-bar button: the
// natural place, the widening over the system's own pop-over at that button, the clamping
// into the screen, and recognising that pop-over among the on-screen windows.
// Unrounded points, y down.

#include <optional>

#include "core/support/Geometry.hpp"

namespace mosaro {

struct OverlayGeometry {
    // 8 points left of the anchor's left edge, 6 points below its bottom edge.
    static Rect naturalRect(const Rect& anchor, Size contentSize);
    // The union of the natural rectangle and a non-empty pop-over, grown by `bleed` on
    // every side; without a (non-empty) pop-over the natural rectangle unchanged.
    static Rect coveringRect(const Rect& natural, const std::optional<Rect>& systemPopover, double bleed);
    // Moved (never resized) to lie `margin` inside the bounds; a rectangle too large for
    // the bounds starts at the near edge plus the margin. Empty bounds change nothing.
    static Rect clamped(const Rect& rect, const Rect& bounds, double margin);
    // How far a menu keeps from the edges of its display's usable area.
    static constexpr double menuMargin = 8;
    // Where a menu hangs below `anchor` (a badge, a title-bar button): its natural place,
    // moved `menuMargin` inside the usable area of the anchor's display, so that it opens
    // whole whichever corner of the screen its anchor is in.
    static Rect menuRect(const Rect& anchor, Size contentSize, const Rect& usableArea);
    // Whether an on-screen window is the system pop-over of the button: left edges within
    // the tolerance, top between 40 points above the button and the tolerance below it.
    static bool isPopover(const Rect& window, const Rect& button, double tolerance);
};

}  // namespace mosaro
