#pragma once
// The window order being edited in the dashboard, with the order it started from.

#include <cstddef>
#include <optional>
#include <vector>

#include "core/support/WindowID.hpp"

namespace mosaro {

struct TileArrangement {
    std::vector<WindowID> original;  // the order when the arrangement was made
    std::vector<WindowID> order;     // the current order; position 0 is the master slot

    TileArrangement() = default;
    explicit TileArrangement(std::vector<WindowID> windows) : original(windows), order(std::move(windows)) {}

    bool operator==(const TileArrangement&) const = default;

    std::size_t count() const { return order.size(); }
    bool isChanged() const { return order != original; }
    // The first position of the window in the current order.
    std::optional<std::size_t> index(const WindowID& window) const;

    // Exchanges the two windows' (first) positions; false when they are the same window or
    // either is not in the order.
    bool swap(const WindowID& a, const WindowID& b);
    // Forward: a, b, c → b, c, a; reverse: a, b, c → c, a, b. False with fewer than 2 windows.
    bool rotate(bool reverse);
    void reset() { order = original; }
};

}  // namespace mosaro
