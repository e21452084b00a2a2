#pragma once
// Every display the system knows, described in far more detail than tiling needs: identity
// numbers, state, geometry in both coordinate conventions, the current and the available
// modes, colour depth, and how the configuration treats the display. One DisplayDetails
// record per display; the German tree and its text are DisplayDetailTree's.
//
// The screens, their keys and the pointer come from the engine; the hardware facts of the
// displays from a DisplayHardwareProvider (RandR on X11, a fake in the tests). A fact the
// system does not have stays absent (or false, or 0 for the fields that cannot be absent).

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/display/DisplayDetails.hpp"
#include "diagnostics/ApplicationInventory.hpp"

namespace mosaro {

class WindowManager;

struct ColourDepth {
    std::int64_t bitsPerPixel = 0;
    std::int64_t bitsPerSample = 0;
    bool operator==(const ColourDepth&) const = default;
};

class DisplayHardwareProvider {
public:
    virtual ~DisplayHardwareProvider() = default;
    // Every online display, active or not, mirrored or not, in the system's order. Each
    // record has its hardware fields filled (identifier, identity numbers, the state flags
    // but `hasPointer`, bounds, physical size, rotation, current mode and modes) and every
    // screen and configuration field neutral; `name` is the system's name of the connector.
    virtual std::vector<DisplayDetails> onlineDisplays() = 0;
    // The colour depth of the screens; absent when the system does not tell.
    virtual std::optional<ColourDepth> colourDepth() = 0;
};

struct DisplayInspector {
    // First one record per screen that carries a display number, in screen order; then one
    // per online display that no screen carried, named "Display <id> (ohne eigene Fläche)".
    static std::vector<DisplayDetails> displayDetails(WindowManager& engine,
                                                      std::span<const WindowInventoryEntry> inventory,
                                                      DisplayHardwareProvider& hardware);
};

}  // namespace mosaro
