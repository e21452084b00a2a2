#pragma once
// The connected screens. Frames are in global points, origin at the top-left corner of the
// primary screen, y growing downward (the coordinates of every window frame).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/support/Geometry.hpp"
#include "platform/Subscription.hpp"

namespace mosaro::platform {

struct Screen {
    Rect frame;          // the whole screen
    Rect visibleFrame;   // without panels, docks and menu bars
    std::string name;    // the localized name ("" when unknown)
    std::optional<std::uint32_t> displayNumber;  // the system's number of the display, when known
    std::uint32_t serialNumber = 0;  // from the display's EDID; 0 when unknown
    double backingScale = 1;         // device pixels per point
    bool operator==(const Screen&) const = default;
};

class DisplayService {
public:
    virtual ~DisplayService() = default;
    // Every screen, the primary first.
    virtual std::vector<Screen> screens() = 0;
    // The index (into `screens()`) of the screen that holds the keyboard focus; absent when
    // the backend cannot tell.
    virtual std::optional<std::size_t> mainScreenIndex() = 0;
    // Called on the main thread after the screen configuration changed.
    [[nodiscard]] virtual Subscription observeScreenChanges(std::function<void()> onChange) = 0;
};

}  // namespace mosaro::platform
