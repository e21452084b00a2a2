#pragma once
// Equal cells filled row by row; a last row that is not full shares the whole width among
// its windows. The grid does not round: cells may hold fractions of a point.

#include "core/layout/LayoutEngine.hpp"

namespace mosaro {

class GridLayout final : public LayoutEngine {
public:
    LayoutKind kind() const override { return LayoutKind::grid; }
    FrameMap frames(std::span<const WindowID> windows, const Rect& area, const LayoutOptions& options) const override;
};

}  // namespace mosaro
