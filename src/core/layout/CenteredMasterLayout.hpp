#pragma once
// The master as a column in the middle, the stack shared between a column on its right and
// one on its left; and the planner that derives such a split from where windows are now.

#include <cstdint>
#include <iosfwd>
#include <utility>
#include <vector>

#include "core/layout/LayoutEngine.hpp"

namespace mosaro {

class CenteredMasterLayout final : public LayoutEngine {
public:
    LayoutKind kind() const override { return LayoutKind::centered; }
    // With centeredRightCount r the first r stack windows go right and the rest left;
    // without it they alternate right, left, right, … . One stack window without a right
    // count (and without alwaysCenterMaster) is laid out exactly as the master layout does.
    FrameMap frames(std::span<const WindowID> windows, const Rect& area, const LayoutOptions& options) const override;
};

struct CenteredSidePlanner {
    struct Plan {
        // The master, then the right column top to bottom, then the left column top to bottom.
        std::vector<WindowID> order;
        // How many entries after the master belong to the right column.
        std::int64_t rightCount = 0;

        bool operator==(const Plan&) const = default;
    };

    // A split that keeps every stack window on the side of the area its current frame is
    // on (midX ≥ the area's midX goes right), in today's vertical order. Windows without a
    // usable (finite) current frame fill up the shorter side afterwards, a tie going right.
    static Plan plan(std::span<const WindowID> windows, const FrameMap& currentFrames, const Rect& area);
    // The identifiers ordered by minY ascending; equal values keep their input order and a
    // NaN sorts after every number.
    static std::vector<WindowID> sortedTopToBottom(std::span<const std::pair<WindowID, double>> entries);
};

std::ostream& operator<<(std::ostream& os, const CenteredSidePlanner::Plan& plan);

}  // namespace mosaro
