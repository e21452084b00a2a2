#pragma once
// Notifications about applications and virtual desktops of the system, on the main thread.

#include <sys/types.h>

#include <functional>

#include "platform/Subscription.hpp"

namespace mosaro::platform {

class WorkspaceEvents {
public:
    virtual ~WorkspaceEvents() = default;
    [[nodiscard]] virtual Subscription onApplicationActivated(std::function<void(pid_t)> handler) = 0;
    [[nodiscard]] virtual Subscription onApplicationTerminated(std::function<void(pid_t)> handler) = 0;
    // The system's own virtual desktop changed (where the platform has one).
    [[nodiscard]] virtual Subscription onActiveSpaceChanged(std::function<void()> handler) = 0;
};

}  // namespace mosaro::platform
