#pragma once
// Moving a window to the left-most or right-most layout slot by swapping it in the window
// list (moving a window to the screen edge).

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "core/support/Direction.hpp"
#include "core/support/Geometry.hpp"
#include "core/support/WindowID.hpp"

namespace mosaro {

struct EdgeSlot {
    // The slot with the smallest minX (left) or the largest maxX (right); ties go to the
    // smaller minY, then the lower index. Slot 0 is skipped when reserved for the master.
    // Up and down have no edge slot.
    static std::optional<std::size_t> index(Direction towards, std::span<const Rect> slots, bool reservedFirstSlot);

    // The list with the window swapped into the edge slot's position; absent when the list
    // and slots differ in length, the window is not listed, or it already sits there.
    static std::optional<std::vector<WindowID>> order(const WindowID& moving, Direction towards,
                                                      std::span<const WindowID> list,
                                                      std::span<const Rect> slots, bool reservedFirstSlot);
};

}  // namespace mosaro
