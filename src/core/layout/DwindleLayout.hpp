#pragma once
// The default layout: each window in list order takes one half of the area still free and
// the rest share the other half, so the windows shrink along a spiral of halvings.

#include <cstddef>
#include <utility>

#include "core/layout/LayoutEngine.hpp"

namespace mosaro {

class DwindleLayout final : public LayoutEngine {
public:
    LayoutKind kind() const override { return LayoutKind::dwindle; }
    FrameMap frames(std::span<const WindowID> windows, const Rect& area, const LayoutOptions& options) const override;

    // Places `windows` (a contiguous part of the list) in `area`, the first of them at
    // `depth`: each takes the first half of what is left, the last one all that remains.
    // Iterative, so a very long list cannot exhaust the stack.
    static void split(std::span<const WindowID> windows, const Rect& area, std::size_t depth, Axis rootAxis,
                      const LayoutOptions& options, FrameMap& into);
    // The two halves of a rectangle along the axis; an odd length gives the larger half
    // (rounded half away from zero) to the first.
    static std::pair<Rect, Rect> halve(const Rect& rect, Axis axis);

private:
    // Side by side while width ≥ height × splitBias; an undecidable comparison gives vertical.
    static Axis axisForArea(const Rect& area, double splitBias);
};

}  // namespace mosaro
