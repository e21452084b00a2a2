/*
 * Reorders windows greedily. Every pairing of a framed window with a free slot is costed by corner
 * distance, and pairings are taken cheapest first while both the window and the slot are still
 * free. Leftover windows then fill the empty slots in order. If the result does not hold exactly n
 * windows, the input order is returned instead.
 */
#include "core/layout/SlotStabiliser.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/layout/NaNLastOrder.hpp"

namespace mosaro {

std::vector<WindowID> SlotStabiliser::order(std::span<const WindowID> windows, const FrameMap& currentFrames,
                                            std::span<const Rect> slots, bool pinFirst) {
    const std::vector<WindowID> unchanged(windows.begin(), windows.end());
    const std::size_t n = windows.size();
    if (n < 2 || slots.size() != n) return unchanged;

    // Places and slots are tracked by index, never by identity, so a list that names a window
    // twice still comes back with every entry.
    std::vector<std::optional<WindowID>> places(n);
    std::vector<bool> slotTaken(n, false);
    std::size_t first = 0;
    if (pinFirst) {
        places[0] = windows[0];
        slotTaken[0] = true;
        first = 1;
    }

    struct Framed {
        WindowID window;
        Rect frame;
    };
    std::vector<Framed> framed;
    std::vector<WindowID> frameless;
    for (std::size_t i = first; i < n; ++i) {
        const auto found = currentFrames.find(windows[i]);
        if (found == currentFrames.end()) {
            frameless.push_back(windows[i]);
        } else {
            framed.push_back({windows[i], found->second});
        }
    }

    std::vector<Candidate> candidates;
    // One candidate per framed window and free slot; the pinned slot 0 is skipped.
    candidates.reserve(framed.size() * n);
    for (std::size_t rank = 0; rank < framed.size(); ++rank) {
        for (std::size_t slot = 0; slot < n; ++slot) {
            if (slotTaken[slot]) continue;
            const double dx = framed[rank].frame.minX() - slots[slot].minX();
            const double dy = framed[rank].frame.minY() - slots[slot].minY();
            // The cost is the Euclidean distance between top-left corners; a frame at (100,50) and
            // a slot at (103,54) give 5.
            candidates.push_back({std::sqrt(dx * dx + dy * dy), rank, slot, framed[rank].window});
        }
    }
    // A NaN cost (a frame or slot with NaN) sorts after every number, so such a window simply
    // takes whatever slot is left over.
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        if (const int c = compareNaNLast(a.cost, b.cost); c != 0) return c < 0;
        // Equal costs fall back to the earlier window, then the lower slot, which makes the order
        // total and the result deterministic.
        if (a.windowRank != b.windowRank) return a.windowRank < b.windowRank;
        return a.slot < b.slot;
    });

    std::vector<bool> rankPlaced(framed.size(), false);
    for (const Candidate& candidate : candidates) {
        // A pairing is skipped once a cheaper one has used its window or its slot.
        if (rankPlaced[candidate.windowRank] || slotTaken[candidate.slot]) continue;
        places[candidate.slot] = candidate.window;
        rankPlaced[candidate.windowRank] = true;
        slotTaken[candidate.slot] = true;
    }

    // Windows without a frame go first, then framed windows left unplaced; each takes the next
    // empty slot from slot 0 upward.
    std::vector<WindowID> queue = frameless;
    for (std::size_t rank = 0; rank < framed.size(); ++rank) {
        if (!rankPlaced[rank]) queue.push_back(framed[rank].window);
    }
    std::size_t next = 0;
    for (auto& place : places) {
        if (next == queue.size()) break;
        if (!place) place = queue[next++];
    }

    std::vector<WindowID> result;
    result.reserve(n);
    for (const auto& place : places) {
        if (place) result.push_back(*place);
    }
    // Falls back to the input order if any place stayed empty.
    return result.size() == n ? result : unchanged;
}

}  // namespace mosaro
