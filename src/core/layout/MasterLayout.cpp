#include "core/layout/MasterLayout.hpp"

namespace mosaro {

FrameMap MasterLayout::frames(std::span<const WindowID> windows, const Rect& area,
                              const LayoutOptions& options) const {
    // A column on the left cuts the width; a row on top cuts the height.
    return masterAndStack(windows, area, options, options.masterOnLeft ? Axis::horizontal : Axis::vertical, true);
}

}  // namespace mosaro
