#include "core/layout/SideMasterLayout.hpp"

namespace mosaro {

FrameMap SideMasterLayout::frames(std::span<const WindowID> windows, const Rect& area,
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
    const double m = roundHalfAwayFromZero(a.width * usableRatio(options.masterRatio, 0.1, 0.9));
    const double s = a.width - m;
    if (side_ == Side::left) {
        map.insert_or_assign(windows.front(), Rect{a.x, a.y, m, a.height});
        distributeEvenly(stack, Rect{a.x + m, a.y, s, a.height}, Axis::vertical, map);
    } else {
        map.insert_or_assign(windows.front(), Rect{a.x + s, a.y, m, a.height});
        distributeEvenly(stack, Rect{a.x, a.y, s, a.height}, Axis::vertical, map);
    }
    return applyGaps(std::move(map), options);
}

}  // namespace mosaro
