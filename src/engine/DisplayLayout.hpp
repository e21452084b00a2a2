#pragma once
// The one place that reads the screens. Window frames, screen areas and overlay frames are
// all in the engine's coordinates (points, origin at the top-left corner of the primary
// screen, y downward); `cocoaRect` converts to the bottom-left convention of a screen
// framework whose y grows upward, measured from the first screen's bottom edge, and back.

#include <optional>
#include <vector>

#include "core/display/ConnectedDisplay.hpp"
#include "core/display/DisplayDescriptor.hpp"
#include "core/support/Geometry.hpp"
#include "platform/DisplayService.hpp"

namespace mosaro {

class DisplayLayout {
public:
    explicit DisplayLayout(platform::DisplayService& service) : service_(&service) {}

    std::vector<platform::Screen> screens() const { return service_->screens(); }
    // Per screen in list order: its visible frame (without panels and docks) / whole frame.
    std::vector<Rect> usableAreas() const;
    std::vector<Rect> fullAreas() const;
    static Rect usableArea(const platform::Screen& screen) { return screen.visibleFrame; }
    static Rect fullArea(const platform::Screen& screen) { return screen.frame; }

    // The height of the first screen's whole frame (0 without screens): the conversions use
    // the first screen of the list, never the main screen.
    double referenceHeight() const;
    Rect cocoaRect(const Rect& axRect) const { return cocoaRect(axRect, referenceHeight()); }
    Rect axRect(const Rect& cocoaRect) const { return axRect(cocoaRect, referenceHeight()); }
    static Rect cocoaRect(const Rect& axRect, double referenceHeight);
    static Rect axRect(const Rect& cocoaRect, double referenceHeight);

    // The screen with the keyboard focus; else the first screen; else a zero screen.
    platform::Screen mainScreen() const;
    // The screens with their display keys. The keys are made again only when the screens'
    // names or serial numbers changed: every layout pass asks.
    std::vector<ConnectedDisplay> connectedDisplays() const;

private:
    platform::DisplayService* service_;
    mutable std::vector<DisplayDescriptor> describedScreens_;
    mutable std::vector<ConnectedDisplay> connectedDisplays_;
};

}  // namespace mosaro
