/*
 * The left side puts the master leading on the horizontal axis; the right side puts it trailing.
 */
#include "core/layout/SideMasterLayout.hpp"

namespace mosaro {

FrameMap SideMasterLayout::frames(std::span<const WindowID> windows, const Rect& area,
                                  const LayoutOptions& options) const {
    return masterAndStack(windows, area, options, Axis::horizontal, side_ == Side::left);
}

}  // namespace mosaro
