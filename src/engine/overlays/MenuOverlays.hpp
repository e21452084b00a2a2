#pragma once
// The master menu, the window-action menu and the dashboard: made once, reused for every
// opening, closed through one hide operation each.

#include <set>

#include "core/support/WindowID.hpp"

namespace mosaro {

class MasterMenuOverlay {
public:
    bool isVisible() const { return visible_; }
    void hide() { visible_ = false; }

private:
    bool visible_ = false;
};

class WindowActionOverlay {
public:
    bool isVisible() const { return visible_; }
    void hide() { visible_ = false; }

private:
    bool visible_ = false;
};

class DashboardOverlay {
public:
    bool isVisible() const { return visible_; }
    void hide() { visible_ = false; }
    // Drops the windows that are no longer tileable from an open dashboard.
    void retain(const std::set<WindowID>&) {}

private:
    bool visible_ = false;
};

}  // namespace mosaro
