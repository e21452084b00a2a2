#pragma once
// Keeps windows where they are when a layout is re-applied after something outside the list
// order changed (windows restored, displays changed): every window takes the layout slot
// nearest to its current frame, and the list is reordered to match.

#include <cstddef>
#include <span>
#include <vector>

#include "core/layout/LayoutEngine.hpp"
#include "core/support/Geometry.hpp"
#include "core/support/WindowID.hpp"

namespace mosaro {

struct SlotStabiliser {
    // One pairing of a window with a free slot: the distance between the top-left corners,
    // the window's position among the windows being matched, and the slot index.
    struct Candidate {
        double cost = 0;
        std::size_t windowRank = 0;
        std::size_t slot = 0;
        WindowID window;
        bool operator==(const Candidate&) const = default;
    };

    // The windows in the order in which position i takes slot i. Cheapest pairings first
    // (ties: earlier window, then lower slot); windows without a frame, then unmatched ones,
    // fill the remaining slots. With `pinFirst` the first window keeps slot 0. Fewer than two
    // windows, or a slot count that differs from the window count, return the input order.
    static std::vector<WindowID> order(std::span<const WindowID> windows, const FrameMap& currentFrames,
                                       std::span<const Rect> slots, bool pinFirst);
};

}  // namespace mosaro
