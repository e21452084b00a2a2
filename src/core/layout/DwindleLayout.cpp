/*
 * Lays windows out by repeated halving. frames insets the area, picks the root axis, hands the
 * whole list to split and then applies the inner gaps. split walks the list once, carrying the
 * still-free rectangle and the depth. Each window but the last takes the first half that halve
 * returns, and the last takes all that is left. The axis for each step comes from strict
 * alternation (preserveSplit), the forced first split, or the free rectangle's proportions.
 */
#include "core/layout/DwindleLayout.hpp"

namespace mosaro {

Axis DwindleLayout::axisForArea(const Rect& area, double splitBias) {
    // With splitBias 1, a 1200×800 area splits horizontal and an 800×1200 one vertical.
    return area.width >= area.height * splitBias ? Axis::horizontal : Axis::vertical;
}

std::pair<Rect, Rect> DwindleLayout::halve(const Rect& rect, Axis axis) {
    if (axis == Axis::horizontal) {
        // Width 101 gives half 51 (50.5 rounded away from zero) and a second part of 50 starting
        // at x + 51, so the two parts cover the rectangle exactly.
        const double half = roundHalfAwayFromZero(rect.width * 0.5);
        return {Rect{rect.x, rect.y, half, rect.height}, Rect{rect.x + half, rect.y, rect.width - half, rect.height}};
    }
    const double half = roundHalfAwayFromZero(rect.height * 0.5);
    return {Rect{rect.x, rect.y, rect.width, half}, Rect{rect.x, rect.y + half, rect.width, rect.height - half}};
}

void DwindleLayout::split(std::span<const WindowID> windows, const Rect& area, std::size_t depth, Axis rootAxis,
                          const LayoutOptions& options, FrameMap& into) {
    Rect free = area;
    for (std::size_t i = 0; i < windows.size(); ++i, ++depth) {
        if (i + 1 == windows.size()) {
            into.insert_or_assign(windows[i], free);
            return;
        }
        Axis axis;
        if (options.preserveSplit) {
            // Alternation ignores the free rectangle's shape, so the spiral keeps turning even
            // when the free part is long and thin.
            axis = depth % 2 == 0 ? rootAxis : perpendicular(rootAxis);
        } else if (depth == 0 && options.forcedFirstSplit) {
            axis = *options.forcedFirstSplit;
        } else {
            axis = axisForArea(free, options.splitBias);
        }
        const auto [first, second] = halve(free, axis);
        into.insert_or_assign(windows[i], first);
        free = second;
    }
}

FrameMap DwindleLayout::frames(std::span<const WindowID> windows, const Rect& area,
                               const LayoutOptions& options) const {
    FrameMap map;
    if (windows.empty()) return map;
    map.reserve(windows.size());
    const Rect a = outerInset(area, options);
    // rootAxis is read only on the preserveSplit path; otherwise depth 0 takes the forced axis or
    // the area's proportions inside split itself.
    const Axis root = options.forcedFirstSplit ? *options.forcedFirstSplit : axisForArea(a, options.splitBias);
    split(windows, a, 0, root, options, map);
    return applyGaps(std::move(map), options);
}

}  // namespace mosaro
