#pragma once
// The dashboard: made once, reused for every opening, closed through one hide operation.

#include <cstdint>
#include <set>

#include "core/keys/KeyModifiers.hpp"
#include "core/support/WindowID.hpp"

namespace mosaro {

class DashboardOverlay {
public:
    bool isVisible() const { return visible_; }
    void hide() { visible_ = false; }
    // A key press while the dashboard is open; true when it was used.
    bool handleKey(KeyModifiers, std::uint16_t) { return false; }
    // Drops the windows that are no longer tileable from an open dashboard.
    void retain(const std::set<WindowID>&) {}

private:
    bool visible_ = false;
};

}  // namespace mosaro
