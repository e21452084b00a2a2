/*
 * Lays out a centred master with stack columns on its right and left, and plans from the windows'
 * present frames which stack windows go to which side. frames insets the area, spreads each side's
 * windows evenly from top to bottom, places the master between the columns and then applies gaps.
 * The planner's order and rightCount match how frames reads a window list with centeredRightCount:
 * the first rightCount stack windows go right and the rest go left.
 */
#include "core/layout/CenteredMasterLayout.hpp"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "core/layout/MasterLayout.hpp"
#include "core/layout/NaNLastOrder.hpp"

namespace mosaro {

FrameMap CenteredMasterLayout::frames(std::span<const WindowID> windows, const Rect& area,
                                      const LayoutOptions& options) const {
    FrameMap map;
    if (windows.empty()) return map;
    const Rect a = outerInset(area, options);
    const auto stack = windows.subspan(1);
    // A lone window fills the inset area.
    if (stack.empty()) {
        map.insert_or_assign(windows.front(), a);
        return applyGaps(std::move(map), options);
    }
    if (!options.centeredRightCount && stack.size() == 1 && !options.alwaysCenterMaster) {
        // Master and one companion look better side by side than with an empty third column.
        // The master layout insets the area itself, so it gets the area as given.
        return MasterLayout{}.frames(windows, area, options);
    }
    map.reserve(windows.size());

    // The master's width is what the two side columns leave, not m itself: with width 1000 and a
    // usable ratio of 0.333, m is 333, side is round(333.5) = 334, and the master spans 1000 −
    // 2·334 = 332.
    const double m = roundHalfAwayFromZero(a.width * usableRatio(options.masterRatio, 0.1, 0.9));
    const double side = roundHalfAwayFromZero((a.width - m) * 0.5);
    const Rect rightColumn{a.x + a.width - side, a.y, side, a.height};
    const Rect leftColumn{a.x, a.y, side, a.height};
    double masterLeft = a.x + side;
    double masterRight = a.x + a.width - side;

    if (options.centeredRightCount) {
        const auto stackLength = static_cast<std::int64_t>(stack.size());
        // A negative count clamps to 0, which puts the whole stack on the left; a count above the
        // stack size clamps to that size, which puts the whole stack on the right.
        const auto k = static_cast<std::size_t>(std::clamp<std::int64_t>(*options.centeredRightCount, 0, stackLength));
        const auto rightSide = stack.first(k);
        const auto leftSide = stack.subspan(k);
        if (!options.alwaysCenterMaster) {
            // An empty column gives its room to the master.
            if (leftSide.empty()) masterLeft = a.x;
            if (rightSide.empty()) masterRight = a.x + a.width;
        }
        distributeEvenly(rightSide, rightColumn, Axis::vertical, map);
        distributeEvenly(leftSide, leftColumn, Axis::vertical, map);
    } else {
        // Alternating: stack indices 0, 2, 4… go right and 1, 3, 5… go left, so three stack
        // windows put two on the right and one on the left.
        distributeEvenly(stack, 0, 2, rightColumn, Axis::vertical, map);
        distributeEvenly(stack, 1, 2, leftColumn, Axis::vertical, map);
    }
    // The master is placed last, between the edges that may have been widened above.
    map.insert_or_assign(windows.front(), Rect{masterLeft, a.y, masterRight - masterLeft, a.height});
    return applyGaps(std::move(map), options);
}

// Sorts pointers rather than the pairs themselves, so the entries are not copied; stable_sort
// keeps input order among equal minY values.
std::vector<WindowID> CenteredSidePlanner::sortedTopToBottom(std::span<const std::pair<WindowID, double>> entries) {
    std::vector<const std::pair<WindowID, double>*> sorted;
    sorted.reserve(entries.size());
    for (const auto& entry : entries) sorted.push_back(&entry);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto* a, const auto* b) { return compareNaNLast(a->second, b->second) < 0; });
    std::vector<WindowID> ids;
    ids.reserve(sorted.size());
    for (const auto* entry : sorted) ids.push_back(entry->first);
    return ids;
}

CenteredSidePlanner::Plan CenteredSidePlanner::plan(std::span<const WindowID> windows, const FrameMap& currentFrames,
                                                    const Rect& area) {
    Plan result;
    if (windows.empty()) return result;
    std::vector<std::pair<WindowID, double>> right;
    std::vector<std::pair<WindowID, double>> left;
    std::vector<WindowID> pending;
    const double middle = area.midX();
    // The first window is the master and goes into neither column.
    for (const auto& id : windows.subspan(1)) {
        const auto found = currentFrames.find(id);
        // A window without a current frame, or with a non-finite one, is held back until the
        // windows that have a side are sorted.
        if (found == currentFrames.end() || !found->second.isFinite()) {
            pending.push_back(id);
        } else if (found->second.midX() >= middle) {
            right.emplace_back(id, found->second.minY());
        } else {
            left.emplace_back(id, found->second.minY());
        }
    }
    std::vector<WindowID> rightSide = sortedTopToBottom(right);
    std::vector<WindowID> leftSide = sortedTopToBottom(left);
    for (auto& id : pending) {
        // The shorter side is chosen again for each pending window, and a tie picks the right
        // side. Example: with left 2, right 1 and two pending windows, the first goes right (2/2),
        // then the tie sends the second right as well (left 2, right 3).
        auto& shorter = leftSide.size() < rightSide.size() ? leftSide : rightSide;
        shorter.push_back(std::move(id));
    }
    result.order.reserve(windows.size());
    result.order.push_back(windows.front());
    result.order.insert(result.order.end(), rightSide.begin(), rightSide.end());
    result.order.insert(result.order.end(), leftSide.begin(), leftSide.end());
    // This count includes the pending windows that joined the right side.
    result.rightCount = static_cast<std::int64_t>(rightSide.size());
    return result;
}

std::ostream& operator<<(std::ostream& os, const CenteredSidePlanner::Plan& plan) {
    os << "Plan(order:";
    for (const auto& id : plan.order) os << ' ' << id;
    return os << ", rightCount: " << plan.rightCount << ')';
}

}  // namespace mosaro
