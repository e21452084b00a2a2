#pragma once
// Which windows a layout pass really moved. Frames written through the accessibility
// interface come back a point or two off (applications round to their own grids), so
// small differences do not count as a move.

#include <unordered_map>
#include <vector>

#include "core/support/Geometry.hpp"
#include "core/support/WindowID.hpp"

namespace mosaro {

struct FrameChangeDetector {
    static constexpr double tolerance = 2.0;  // points

    // Whether two coordinates differ by more than the tolerance (a difference that is not a
    // number counts).
    static bool differs(double a, double b);

    // The windows of `after` that are new or whose x, y, width or height differs from
    // `before` by more than the tolerance (a difference that is not a number counts),
    // in identity text order. Windows only in `before` are not reported.
    static std::vector<WindowID> changedWindows(const std::unordered_map<WindowID, Rect>& before,
                                                const std::unordered_map<WindowID, Rect>& after);
};

}  // namespace mosaro
