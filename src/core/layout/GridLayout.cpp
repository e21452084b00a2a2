/*
 * Places windows row by row in a grid of ⌈√n⌉ columns, all rows equally tall. Each window in the
 * last row, when that row is not full, is widened to share the whole width. The inner gaps are
 * applied afterwards.
 */
#include "core/layout/GridLayout.hpp"

#include <cmath>

namespace mosaro {

FrameMap GridLayout::frames(std::span<const WindowID> windows, const Rect& area, const LayoutOptions& options) const {
    FrameMap map;
    if (windows.empty()) return map;
    map.reserve(windows.size());
    const Rect a = outerInset(area, options);
    const std::size_t n = windows.size();
    // ⌈√n⌉ is at most 2^32 for any list length, so the conversion cannot fail.
    const auto columns = static_cast<std::size_t>(truncatedInt64(std::ceil(std::sqrt(static_cast<double>(n)))).value_or(1));
    // For n = 5: 3 columns and 2 rows; row 0 has three cells of width/3 and row 1 has two cells of
    // width/2.
    const std::size_t rows = (n + columns - 1) / columns;
    const double h = a.height / static_cast<double>(rows);
    const double fullWidth = a.width / static_cast<double>(columns);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t row = i / columns;
        const std::size_t column = i % columns;
        // This counts the windows from this row's start to the end of the list, and it falls below
        // columns only in the last row.
        const std::size_t remaining = n - row * columns;
        const double w = remaining < columns ? a.width / static_cast<double>(remaining) : fullWidth;
        map.insert_or_assign(windows[i], Rect{a.x + static_cast<double>(column) * w,
                                              a.y + static_cast<double>(row) * h, w, h});
    }
    return applyGaps(std::move(map), options);
}

}  // namespace mosaro
