#pragma once
// The mouse pointer: where it is, and clicks anywhere on the screen (outside our panels).

#include <functional>

#include "core/support/Geometry.hpp"
#include "platform/Subscription.hpp"

namespace mosaro::platform {

enum class MouseButton { left, right, other };

class PointerService {
public:
    virtual ~PointerService() = default;
    // The pointer position in global points (top-left origin of the primary screen).
    virtual Point location() = 0;
    // Every mouse-down anywhere, reported on the main thread with its position.
    [[nodiscard]] virtual Subscription monitorMouseDown(std::function<void(Point, MouseButton)> handler) = 0;
};

}  // namespace mosaro::platform
