#pragma once
// Keeping windows where the user can reach them. A layout slot can be smaller than the
// smallest size a window accepts (its minimum size): the window manager keeps the window at
// that size, and a window grown from a slot near the right or bottom edge would reach past
// the screen. And a monitor that goes leaves its floating windows partly or wholly outside
// every monitor that remains.

#include <optional>
#include <span>

#include "core/support/Geometry.hpp"

namespace mosaro {

struct FrameFitting {
    // The frame a window takes for `slot`: at least `minimum` in each dimension, moved only
    // as far as needed to lie inside `area` (overlapping its neighbours rather than leaving
    // the screen); a frame wider or taller than the area starts at the area's left or top
    // edge. With `columnsBeyondEdge` (the scrolling layout), a slot that lies wholly left or
    // right of the area keeps its horizontal place: such a column is meant to wait beyond the
    // screen edge until the focus scrolls it in.
    static Rect fitted(const Rect& slot, std::optional<Size> minimum, const Rect& area, bool columnsBeyondEdge);

    // The frame moved, and shrunk where it is larger, so that it lies wholly inside `area`.
    static Rect movedInside(const Rect& frame, const Rect& area);

    // Whether every part of `frame` lies on one of the `areas` (monitors side by side: a
    // window may span two of them).
    static bool liesWithin(const Rect& frame, std::span<const Rect> areas);

    // The frame a hidden window is shown again at, from the frame it was hidden from (which
    // the desktop keeps, and any program may have written): kept where it lies wholly on the
    // `screens`, at least `smallest` in size; otherwise grown to `smallest`, then moved, and
    // shrunk where larger, onto the one of the `areas` (the usable parts of the same screens)
    // it overlaps most, the nearest when it overlaps none. Unchanged without areas.
    static Rect shownAgain(const Rect& frame, Size smallest, std::span<const Rect> screens, std::span<const Rect> areas);
};

}  // namespace mosaro
