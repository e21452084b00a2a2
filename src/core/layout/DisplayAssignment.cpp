#include "core/layout/DisplayAssignment.hpp"

#include <cmath>
#include <limits>

namespace mosaro {

namespace {

// Area shared by the two rectangles; a rectangle with a NaN value shares nothing (the
// intersection is null then).
double overlapArea(const Rect& frame, const Rect& area) {
    const Rect common = area.intersection(frame);
    if (common.isNull()) return 0;
    return common.width * common.height;
}

}  // namespace

std::size_t DisplayAssignment::displayIndex(const Rect& frame, std::span<const Rect> areas) {
    if (areas.empty()) return 0;

    std::size_t best = 0;
    double largest = 0;
    for (std::size_t i = 0; i < areas.size(); ++i) {
        const double overlap = overlapArea(frame, areas[i]);
        if (overlap > largest) {
            largest = overlap;
            best = i;
        }
    }
    if (largest > 0) return best;

    // No overlap: nearest centre. NaN distances never compare smaller, so a frame with NaN
    // stays on display 0; distances that overflow to infinity lose to every finite one.
    best = 0;
    double nearest = std::numeric_limits<double>::max();
    for (std::size_t i = 0; i < areas.size(); ++i) {
        const double dx = frame.midX() - areas[i].midX();
        const double dy = frame.midY() - areas[i].midY();
        const double distance = dx * dx + dy * dy;
        if (distance < nearest) {
            nearest = distance;
            best = i;
        }
    }
    return best;
}

std::map<std::size_t, std::vector<WindowID>> DisplayAssignment::group(std::span<const WindowID> windows,
                                                                      const FrameMap& frames,
                                                                      std::span<const Rect> areas) {
    std::map<std::size_t, std::vector<WindowID>> result;
    if (areas.empty()) return result;
    if (areas.size() == 1) {
        if (!windows.empty()) result[0].assign(windows.begin(), windows.end());
        return result;
    }
    for (const WindowID& window : windows) {
        const auto frame = frames.find(window);
        const std::size_t index = frame == frames.end() ? 0 : displayIndex(frame->second, areas);
        result[index].push_back(window);
    }
    return result;
}

}  // namespace mosaro
