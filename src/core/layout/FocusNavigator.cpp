/*
 * Finds a directional neighbour in one pass over the other windows. It copies them out of the
 * unordered frame map, sorts them into reading order, and scores each one whose centre lies beyond
 * the current centre. Two bests are kept: one among windows whose perpendicular span overlaps the
 * current one, and one among the rest that fall within the 45-degree cone. The overlapping best
 * wins whenever one exists, whatever the cone best scored.
 */
#include "core/layout/FocusNavigator.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "core/layout/NaNLastOrder.hpp"

namespace mosaro {

std::optional<WindowID> FocusNavigator::neighbour(const WindowID& current, Direction direction,
                                                  const FrameMap& frames) {
    const auto found = frames.find(current);
    if (found == frames.end()) return std::nullopt;
    const Rect c = found->second;

    // Reading order. The map itself has no order, so windows equal in both coordinates are
    // ordered by identity to keep the answer the same from run to run; NaN coordinates sort
    // last (and never qualify as candidates below).
    std::vector<std::pair<WindowID, Rect>> candidates;
    candidates.reserve(frames.size());
    for (const auto& [window, frame] : frames) {
        if (window != current) candidates.emplace_back(window, frame);
    }
    std::sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
        if (const int y = compareNaNLast(a.second.minY(), b.second.minY()); y != 0) return y < 0;
        if (const int x = compareNaNLast(a.second.minX(), b.second.minX()); x != 0) return x < 0;
        return a.first < b.first;
    });

    std::optional<WindowID> bestOverlapping;
    double bestOverlappingScore = 0;
    std::optional<WindowID> bestCone;
    double bestConeScore = 0;

    for (const auto& [window, f] : candidates) {
        double primary = 0;
        double secondary = 0;
        bool overlaps = false;
        switch (direction) {
            case Direction::left:
            case Direction::right: {
                // The comparison is strict, so a window whose centre is level with the current one
                // on this axis is skipped, and so is any NaN centre.
                const bool beyond = direction == Direction::left ? f.midX() < c.midX() : f.midX() > c.midX();
                if (!beyond) continue;
                primary = std::abs(c.midX() - f.midX());
                secondary = std::abs(c.midY() - f.midY());
                // Strict on both sides, so frames that only share an edge do not count as
                // overlapping.
                overlaps = c.minY() < f.maxY() && f.minY() < c.maxY();
                break;
            }
            case Direction::up:
            case Direction::down: {
                const bool beyond = direction == Direction::up ? f.midY() < c.midY() : f.midY() > c.midY();
                if (!beyond) continue;
                primary = std::abs(c.midY() - f.midY());
                secondary = std::abs(c.midX() - f.midX());
                overlaps = c.minX() < f.maxX() && f.minX() < c.maxX();
                break;
            }
        }
        if (overlaps) {
            const double score = primary + 0.25 * secondary;
            // Only a strictly lower score replaces the best, so the earlier window in reading
            // order keeps every tie.
            if (!bestOverlapping || score < bestOverlappingScore) {
                bestOverlapping = window;
                bestOverlappingScore = score;
            }
        } else if (secondary <= primary) {
            const double score = primary + secondary;
            if (!bestCone || score < bestConeScore) {
                bestCone = window;
                bestConeScore = score;
            }
        }
    }
    return bestOverlapping ? bestOverlapping : bestCone;
}

}  // namespace mosaro
