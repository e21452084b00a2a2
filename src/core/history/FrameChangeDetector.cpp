/*
 * Decides which windows a layout pass moved by comparing each window's old and new frame,
 * coordinate by coordinate, against a fixed tolerance; a window missing from `before` always
 * counts.
 */
#include "core/history/FrameChangeDetector.hpp"

#include <algorithm>
#include <cmath>

namespace mosaro {

bool FrameChangeDetector::differs(double a, double b) {
    // Written so that a NaN difference (a NaN value, or ∞ − ∞) is a change.
    return !(std::fabs(a - b) <= tolerance);
}

std::vector<WindowID> FrameChangeDetector::changedWindows(const std::unordered_map<WindowID, Rect>& before,
                                                          const std::unordered_map<WindowID, Rect>& after) {
    std::vector<WindowID> changed;
    for (const auto& [id, frame] : after) {
        const auto old = before.find(id);
        if (old == before.end() || differs(old->second.minX(), frame.minX()) ||
            differs(old->second.minY(), frame.minY()) || differs(old->second.width, frame.width) ||
            differs(old->second.height, frame.height)) {
            changed.push_back(id);
        }
    }
    // The unordered map yields ids in no fixed order, so sorting makes the result repeatable.
    std::ranges::sort(changed);
    return changed;
}

}  // namespace mosaro
