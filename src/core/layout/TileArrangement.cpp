/*
 * Looks up and permutes the current window order. Edits only reorder `order`, so `original` stays
 * as it was and `reset` can restore it.
 */
#include "core/layout/TileArrangement.hpp"

#include <algorithm>
#include <utility>

namespace mosaro {

std::optional<std::size_t> TileArrangement::index(const WindowID& window) const {
    const auto found = std::find(order.begin(), order.end(), window);
    if (found == order.end()) return std::nullopt;
    return static_cast<std::size_t>(found - order.begin());
}

bool TileArrangement::swap(const WindowID& a, const WindowID& b) {
    if (a == b) return false;
    const auto ia = index(a);
    const auto ib = index(b);
    if (!ia || !ib) return false;
    std::swap(order[*ia], order[*ib]);
    return true;
}

bool TileArrangement::rotate(bool reverse) {
    if (order.size() < 2) return false;
    if (reverse) {
        // Rotating the reversed view by one brings the last window to the front: a, b, c → c, a,
        // b.
        std::rotate(order.rbegin(), order.rbegin() + 1, order.rend());
    } else {
        std::rotate(order.begin(), order.begin() + 1, order.end());
    }
    return true;
}

}  // namespace mosaro
