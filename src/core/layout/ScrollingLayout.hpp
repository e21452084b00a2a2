#pragma once
// Full-height columns of one width on an endless horizontal strip, shifted so that the
// focused column comes as close to the middle as the strip's ends allow.

#include "core/layout/LayoutEngine.hpp"

namespace mosaro {

class ScrollingLayout final : public LayoutEngine {
public:
    LayoutKind kind() const override { return LayoutKind::scrolling; }
    // Columns outside the area get frames outside it.
    FrameMap frames(std::span<const WindowID> windows, const Rect& area, const LayoutOptions& options) const override;
};

}  // namespace mosaro
