#pragma once
// Picks the window to focus in a direction from the frames the windows have on screen; the
// dashboard moves its selection with the same search.

#include <optional>

#include "core/layout/LayoutEngine.hpp"
#include "core/support/Direction.hpp"
#include "core/support/WindowID.hpp"

namespace mosaro {

struct FocusNavigator {
    // The nearest window beyond the current one's centre in the direction. Windows whose
    // perpendicular span overlaps the current one's are preferred (score primary + 0.25 ×
    // secondary); others count only within 45 degrees (score primary + secondary). Ties go
    // to the earlier window in reading order (top to bottom, then left to right). Absent
    // when the current window has no frame or nothing lies in that direction.
    static std::optional<WindowID> neighbour(const WindowID& current, Direction direction, const FrameMap& frames);
};

}  // namespace mosaro
