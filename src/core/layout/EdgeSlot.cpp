#include "core/layout/EdgeSlot.hpp"

#include <algorithm>

#include "core/layout/NaNLastOrder.hpp"

namespace mosaro {

std::optional<std::size_t> EdgeSlot::index(Direction towards, std::span<const Rect> slots, bool reservedFirstSlot) {
    if (towards != Direction::left && towards != Direction::right) return std::nullopt;
    const bool left = towards == Direction::left;

    // Is slot a nearer the edge than slot b? A slot with NaN in its key never beats a number.
    const auto better = [&](const Rect& a, const Rect& b) {
        // Negating maxX turns "largest" into "smallest" and leaves NaN a NaN.
        const int edge = left ? compareNaNLast(a.minX(), b.minX()) : compareNaNLast(-a.maxX(), -b.maxX());
        if (edge != 0) return edge < 0;
        return compareNaNLast(a.minY(), b.minY()) < 0;
    };

    std::optional<std::size_t> best;
    for (std::size_t i = reservedFirstSlot ? 1 : 0; i < slots.size(); ++i) {
        // Strictly better only, so the lower index keeps every full tie.
        if (!best || better(slots[i], slots[*best])) best = i;
    }
    return best;
}

std::optional<std::vector<WindowID>> EdgeSlot::order(const WindowID& moving, Direction towards,
                                                     std::span<const WindowID> list, std::span<const Rect> slots,
                                                     bool reservedFirstSlot) {
    if (list.size() != slots.size()) return std::nullopt;
    const auto found = std::find(list.begin(), list.end(), moving);
    if (found == list.end()) return std::nullopt;
    const auto position = static_cast<std::size_t>(found - list.begin());
    const auto edge = index(towards, slots, reservedFirstSlot);
    if (!edge || *edge == position) return std::nullopt;
    std::vector<WindowID> result(list.begin(), list.end());
    std::swap(result[position], result[*edge]);
    return result;
}

}  // namespace mosaro
