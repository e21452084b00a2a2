/*
 * Lays out one full-height column per window, each one columnWidth of the inset area wide, from
 * the area's left edge. When the strip is wider than the area, it is shifted left. A single window
 * with fullscreenOnOneColumn takes the whole inset area instead.
 */
#include "core/layout/ScrollingLayout.hpp"

#include <algorithm>
#include <cstdint>

namespace mosaro {

FrameMap ScrollingLayout::frames(std::span<const WindowID> windows, const Rect& area,
                                 const LayoutOptions& options) const {
    FrameMap map;
    if (windows.empty()) return map;
    map.reserve(windows.size());
    const Rect a = outerInset(area, options);
    const std::size_t n = windows.size();
    if (n == 1 && options.fullscreenOnOneColumn) {
        map.insert_or_assign(windows.front(), a);
        return applyGaps(std::move(map), options);
    }
    const double c = roundHalfAwayFromZero(a.width * usableRatio(options.columnWidth, 0.2, 1.0));
    const double strip = static_cast<double>(n) * c;
    double offset = 0;
    if (a.width < strip) {
        const auto last = static_cast<std::int64_t>(n - 1);
        // An out-of-range focus index is clamped to the first or last column, and a missing one
        // means the first.
        const std::int64_t focused = options.focusedIndex ? std::clamp<std::int64_t>(*options.focusedIndex, 0, last) : 0;
        // The offset that puts the focused column in the middle, but never past either end.
        double t = static_cast<double>(focused) * c - (a.width - c) * 0.5;
        if (t <= 0) t = 0;
        // For example, with width 1000, c = 500 and five windows (strip 2500) focused at 3: t =
        // 1500 − 250 = 1250, under the cap 2500 − 1000 = 1500, so column 3 spans 250…750.
        offset = roundHalfAwayFromZero(std::min(strip - a.width, t));
    }
    for (std::size_t i = 0; i < n; ++i) {
        map.insert_or_assign(windows[i], Rect{a.x + static_cast<double>(i) * c - offset, a.y, c, a.height});
    }
    return applyGaps(std::move(map), options);
}

}  // namespace mosaro
