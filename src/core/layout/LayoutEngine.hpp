#pragma once
// The contract every layout engine implements, the operations all engines share, and the
// lookup from a layout kind to its engine.

#include <span>
#include <unordered_map>
#include <vector>

#include "core/layout/LayoutKind.hpp"
#include "core/layout/LayoutOptions.hpp"
#include "core/support/Direction.hpp"
#include "core/support/Geometry.hpp"
#include "core/support/WindowID.hpp"

namespace mosaro {

using FrameMap = std::unordered_map<WindowID, Rect>;

class LayoutEngine {
public:
    virtual ~LayoutEngine() = default;

    virtual LayoutKind kind() const = 0;
    // One frame per window of the ordered list (first the master); an empty list gives an
    // empty map.
    virtual FrameMap frames(std::span<const WindowID> windows, const Rect& area,
                            const LayoutOptions& options) const = 0;

    // The entry point of the window engine and the dashboard preview: `frames` plus the
    // single-window rule (a lone window takes the place it would have beside a second one,
    // unless singleWindowFillsArea is set or the layout scrolls).
    FrameMap arrange(std::span<const WindowID> windows, const Rect& area, const LayoutOptions& options) const;

    // The area inset by max(gapsOut − gapsIn/2, 0), or the area itself when the inset would
    // leave 1 point or less in either direction.
    static Rect outerInset(const Rect& area, const LayoutOptions& options);
    // Every frame inset by gapsIn/2, unless that would leave 1 point or less.
    static FrameMap applyGaps(FrameMap frames, const LayoutOptions& options);
    // Cuts the rectangle into equal (rounded) pieces along the axis, the last piece running
    // to the far edge; stores one piece per window, replacing earlier frames.
    static void distributeEvenly(std::span<const WindowID> windows, const Rect& rect, Axis axis, FrameMap& into);
};

struct LayoutRegistry {
    static const LayoutEngine& engine(LayoutKind kind);
};

}  // namespace mosaro
