#pragma once
// The master menu and the window-action menu: made once, reused for every opening, closed
// through one hide operation each.

#include <functional>
#include <optional>

#include "core/support/Geometry.hpp"
#include "core/support/WindowID.hpp"

namespace mosaro {

class MasterMenuOverlay {
public:
    bool isVisible() const { return visible_; }
    void hide() {
        bool wasVisible = visible_;
        visible_ = false;
        if (wasVisible && onClose) onClose();
    }
    // The panel's frame (engine coordinates) while shown.
    std::optional<Rect> frameInAX() const { return std::nullopt; }
    // Set once by the engine; called when a visible menu is hidden.
    std::function<void()> onClose;

private:
    bool visible_ = false;
};

class WindowActionOverlay {
public:
    bool isVisible() const { return visible_; }
    void hide() { visible_ = false; }
    // The panel's frame (engine coordinates) while shown.
    std::optional<Rect> frameInAX() const { return std::nullopt; }
    // Grows the menu over the system's pop-over at its button while one is shown.
    void coverSystemPopoverIfNeeded() {}

private:
    bool visible_ = false;
};


}  // namespace mosaro
