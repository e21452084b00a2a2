#pragma once
// The displays of an X server as its RandR extension (1.3 or later) describes them: one
// record per connected output, with the identity numbers from the output's EDID, the
// geometry and rotation of its CRTC, its physical size and its modes.
//
// The X11 mapping: the display identifier is the output's XID; a display is online when
// its output is connected and active when it drives a CRTC; the main display is the
// primary output; displays that show the same area of the screen (one CRTC for several
// outputs, or several CRTCs with the same geometry) form a mirror set, in which every
// display but the source (the primary output, else the first) mirrors the source. Points
// equal pixels in the modes. X11 has no display UUID, no unit number and no per-display
// sleep state: those stay absent, 0 and false.
//
// When no X server can be reached, or it has no RandR 1.3, there are no displays.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "diagnostics/DisplayInspector.hpp"

namespace mosaro {

// The identity numbers of an EDID block (the first 128 bytes).
struct EdidIdentity {
    std::uint32_t vendorNumber = 0;  // the packed three-letter manufacturer code
    std::uint32_t modelNumber = 0;   // the product code
    std::uint32_t serialNumber = 0;  // 0 when the display reports none
    bool operator==(const EdidIdentity&) const = default;
};

// Absent unless the bytes start with the EDID header and hold a whole base block.
std::optional<EdidIdentity> parseEdid(std::span<const std::uint8_t> bytes);

class RandRDisplayHardware final : public DisplayHardwareProvider {
public:
    // `displayName`: the X display to ask (as in $DISPLAY); absent: $DISPLAY.
    explicit RandRDisplayHardware(std::optional<std::string> displayName = std::nullopt)
        : displayName_(std::move(displayName)) {}

    std::vector<DisplayDetails> onlineDisplays() override;
    std::optional<ColourDepth> colourDepth() override;

private:
    std::optional<std::string> displayName_;
};

}  // namespace mosaro
