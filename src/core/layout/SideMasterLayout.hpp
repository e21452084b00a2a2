#pragma once
// The master always as a full-height column on a fixed side, the others stacked one above
// the other in a column on the opposite side.

#include "core/layout/LayoutEngine.hpp"

namespace mosaro {

class SideMasterLayout final : public LayoutEngine {
public:
    enum class Side { left, right };

    explicit SideMasterLayout(Side side) : side_(side) {}
    Side side() const { return side_; }

    LayoutKind kind() const override { return side_ == Side::left ? LayoutKind::masterLeft : LayoutKind::masterRight; }
    FrameMap frames(std::span<const WindowID> windows, const Rect& area, const LayoutOptions& options) const override;

private:
    Side side_;
};

}  // namespace mosaro
