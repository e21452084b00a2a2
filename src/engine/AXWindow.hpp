#pragma once
// A handle on one window of another application: its element, owning process and
// application, the engine's identifier for it, and the bookkeeping used to hide it.
// Reads go to the window service each time; unreadable values give their fallback.

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>

#include "core/support/Geometry.hpp"
#include "core/support/WindowID.hpp"
#include "core/workspace/WindowManageability.hpp"
#include "platform/WindowService.hpp"

namespace mosaro {

class AXWindow {
public:
    AXWindow(platform::WindowService& service, platform::ElementRef element, pid_t processIdentifier,
             std::string applicationName, WindowID id);

    platform::ElementRef element() const { return element_; }
    pid_t processIdentifier() const { return processIdentifier_; }
    const std::string& applicationName() const { return applicationName_; }
    const WindowID& id() const { return id_; }

    // The frame to return to after parking; set by adoption and by parking.
    std::optional<Rect> restoreFrame;
    // True while the engine itself keeps the window minimized to hide it.
    bool wasMinimizedByMosaro = false;
    // The memo the window carries as this engine last wrote or read it.
    std::optional<platform::WindowMemo> memo;

    std::string title() const;                 // "" when unreadable
    std::optional<Point> position() const;
    std::optional<Size> size() const;
    bool isNativeFullscreen() const;           // false when unreadable
    bool isMinimized() const;                  // false when unreadable
    std::optional<Size> minimumSize() const;   // the smallest frame it accepts, when known
    bool isParkedByPlatform() const;           // the backend hid it as sent off screen
    std::optional<platform::WindowMemo> readMemo() const;
    // The frame it was shown at before the engine (this run or an earlier one) hid it.
    std::optional<Rect> hiddenMark() const;
    // Stores the memo on the window (nullopt removes it) and remembers it in `memo`.
    void writeMemo(const std::optional<platform::WindowMemo>& value);
    // Position and size with every unreadable component 0.
    Rect frameOrZero() const;
    WindowTraits traits() const;
    static WindowTraits traits(const platform::WindowAttributes& attributes);

    // Position, size, position again: an application that clamps the size to its screen
    // gets the final position once the size is in place. Results are not looked at.
    void setFrame(const Rect& frame) const;
    void setPosition(Point origin) const;
    void setMinimized(bool minimized) const;
    // Raises the window, makes it the main window and activates its application; a failing
    // step is ignored.
    void raiseAndActivate() const;
    bool close() const;

    bool operator==(const AXWindow& other) const { return id_ == other.id_; }

private:
    platform::WindowService* service_;
    platform::ElementRef element_;
    pid_t processIdentifier_;
    std::string applicationName_;
    WindowID id_;
};

using AXWindowRef = std::shared_ptr<AXWindow>;

}  // namespace mosaro
