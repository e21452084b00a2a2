#pragma once
// A snapshot of everything the diagnostics know about one display: identity, state,
// geometry, modes, colour capabilities and how the window manager treats it. The
// application fills it from the platform when the diagnostics are captured; nothing here
// reads the platform. Optional fields are absent unless the creator gives them a value.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/display/DisplayModeDescriptor.hpp"
#include "core/support/Geometry.hpp"
#include "core/support/HashCombine.hpp"

namespace mosaro {

struct DisplayDetails {
    // The name shown to the user (for a display with a screen, the screen's localized name).
    std::string name;
    // The platform's identifier; also the record's identity.
    std::uint32_t displayID = 0;
    std::optional<std::string> uuid;
    // The EDID manufacturer identifier: three letters packed into 15 bits.
    std::uint32_t vendorNumber = 0;
    std::uint32_t modelNumber = 0;
    // 0 when the display reports none.
    std::uint32_t serialNumber = 0;
    std::uint32_t unitNumber = 0;
    bool isBuiltin = false;
    // The display with the menu bar.
    bool isMain = false;
    bool isActive = false;
    bool isOnline = false;
    bool isAsleep = false;
    bool isInMirrorSet = false;
    // The display this one mirrors.
    std::optional<std::uint32_t> mirrorsDisplayID;
    bool hasPointer = false;
    // The area RandR gives the display's output, in X11 root coordinates (y down).
    Rect bounds;
    // The screen's whole area in X11 root coordinates (origin top-left, y down); absent for
    // a display without a screen of its own.
    std::optional<Rect> frame;
    // The screen's area without the panels that reserve an edge, in the same coordinates.
    std::optional<Rect> visibleFrame;
    // The visible frame in global coordinates: the area the layouts fill.
    std::optional<Rect> usableArea;
    // Height of the top safe-area inset (the camera housing); 0 when there is none.
    std::optional<double> safeAreaTop;
    // Physical width and height in millimetres; 0 when not reported.
    Size physicalSizeMillimetres;
    double rotationDegrees = 0;
    std::optional<DisplayModeDescriptor> currentMode;
    // The modes usable for the desktop as the platform lists them, duplicates included.
    std::vector<DisplayModeDescriptor> modes;
    // Pixels per point.
    std::optional<double> scaleFactor;
    std::optional<std::int64_t> maximumFramesPerSecond;
    // Shortest and longest time between two refreshes, in seconds.
    std::optional<double> minimumRefreshInterval;
    std::optional<double> maximumRefreshInterval;
    std::optional<std::string> colorSpaceName;
    std::optional<std::int64_t> bitsPerPixel;
    std::optional<std::int64_t> bitsPerSample;
    std::optional<bool> supportsP3;
    // Extended-dynamic-range headroom: now, at most, and of the reference mode (a value not
    // greater than 0 means there is no reference mode).
    std::optional<double> currentEDRHeadroom;
    std::optional<double> potentialEDRHeadroom;
    std::optional<double> referenceEDRHeadroom;
    // Position in the application's list of connected displays; absent without a screen.
    std::optional<std::int64_t> index;
    // The display's key in the configuration's `displays` section.
    std::optional<std::string> configKey;
    // The display name of the layout in effect on this display.
    std::optional<std::string> layoutName;
    // The `displays` section has an entry for this display's key.
    bool hasOwnLayout = false;
    // Managed windows currently on this display.
    std::int64_t managedWindowCount = 0;

    std::uint32_t id() const { return displayID; }

    bool operator==(const DisplayDetails&) const = default;
};

}  // namespace mosaro

template <>
struct std::hash<mosaro::DisplayDetails> {
    std::size_t operator()(const mosaro::DisplayDetails& d) const noexcept {
        using mosaro::hashing::hashOf;
        return hashOf(hashOf(d.name, d.displayID, d.uuid, d.vendorNumber, d.modelNumber, d.serialNumber,
                             d.unitNumber, d.isBuiltin, d.isMain, d.isActive, d.isOnline, d.isAsleep,
                             d.isInMirrorSet, d.mirrorsDisplayID, d.hasPointer),
                      hashOf(d.bounds, d.frame, d.visibleFrame, d.usableArea, d.safeAreaTop,
                             d.physicalSizeMillimetres, d.rotationDegrees, d.currentMode, d.modes, d.scaleFactor,
                             d.maximumFramesPerSecond, d.minimumRefreshInterval, d.maximumRefreshInterval),
                      hashOf(d.colorSpaceName, d.bitsPerPixel, d.bitsPerSample, d.supportsP3, d.currentEDRHeadroom,
                             d.potentialEDRHeadroom, d.referenceEDRHeadroom, d.index, d.configKey, d.layoutName,
                             d.hasOwnLayout, d.managedWindowCount));
    }
};
