#pragma once
// Which display a window frame belongs to, and the windows of a workspace grouped by display
// so that each display's windows are laid out in that display's area.

#include <cstddef>
#include <map>
#include <span>
#include <vector>

#include "core/layout/LayoutEngine.hpp"
#include "core/support/Geometry.hpp"
#include "core/support/WindowID.hpp"

namespace mosaro {

struct DisplayAssignment {
    // The index (0-based position in `areas`) of the display the frame overlaps most; a frame
    // that overlaps none (or only touches an edge) goes to the display with the nearest
    // centre; the earlier display wins every tie. No areas give 0.
    static std::size_t displayIndex(const Rect& frame, std::span<const Rect> areas);

    // Windows in list order per display index; windows without a frame go to display 0.
    // Only displays that received a window appear.
    static std::map<std::size_t, std::vector<WindowID>> group(std::span<const WindowID> windows,
                                                              const FrameMap& frames,
                                                              std::span<const Rect> areas);
};

}  // namespace mosaro
