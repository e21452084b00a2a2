#pragma once
// The colour texts of the configuration's decoration section ("#8AADF4", "80A6DA95"): six
// hexadecimal digits for red, green and blue, or eight with the alpha in front, an optional
// "#" before them and blanks around them. Anything else is no colour; the caller decides
// what that means (the decorations fall back to a colour of the desktop).

#include <optional>
#include <string_view>

#include "platform/PanelService.hpp"

namespace mosaro {

struct OverlayColour {
    static std::optional<platform::Colour> fromHexString(std::string_view text);
    // Perceived brightness: 0.299 red + 0.587 green + 0.114 blue.
    static double luma(const platform::Colour& colour);
};

}  // namespace mosaro
