#include "core/layout/MasterLayout.hpp"

namespace mosaro {

FrameMap MasterLayout::frames(std::span<const WindowID> windows, const Rect& area,
                              const LayoutOptions& options) const {
    FrameMap map;
    if (windows.empty()) return map;
    map.reserve(windows.size());
    const Rect a = outerInset(area, options);
    const auto stack = windows.subspan(1);
    if (stack.empty()) {
        map.insert_or_assign(windows.front(), a);
        return applyGaps(std::move(map), options);
    }
    const double ratio = usableRatio(options.masterRatio, 0.1, 0.9);
    // The stack takes what the rounded master leaves, so both always cover the area.
    if (options.masterOnLeft) {
        const double m = roundHalfAwayFromZero(a.width * ratio);
        map.insert_or_assign(windows.front(), Rect{a.x, a.y, m, a.height});
        distributeEvenly(stack, Rect{a.x + m, a.y, a.width - m, a.height}, Axis::vertical, map);
    } else {
        const double m = roundHalfAwayFromZero(a.height * ratio);
        map.insert_or_assign(windows.front(), Rect{a.x, a.y, a.width, m});
        distributeEvenly(stack, Rect{a.x, a.y + m, a.width, a.height - m}, Axis::horizontal, map);
    }
    return applyGaps(std::move(map), options);
}

}  // namespace mosaro
