#pragma once
// The master as a full-height column on the left (or, with masterOnLeft false, a
// full-width row on top), every other window stacked beside it.

#include "core/layout/LayoutEngine.hpp"

namespace mosaro {

class MasterLayout final : public LayoutEngine {
public:
    LayoutKind kind() const override { return LayoutKind::master; }
    FrameMap frames(std::span<const WindowID> windows, const Rect& area, const LayoutOptions& options) const override;
};

}  // namespace mosaro
