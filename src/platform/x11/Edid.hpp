#pragma once
// The two facts the display list needs from a monitor's EDID block: the monitor's name and
// its numeric serial number. Anything that is not a well-formed base block gives nothing.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace mosaro::platform::x11 {

struct EdidInfo {
    std::string name;              // the monitor name descriptor; "" when there is none
    std::uint32_t serialNumber = 0;  // the numeric serial of the vendor block; 0 when unset
    bool operator==(const EdidInfo&) const = default;
};

std::optional<EdidInfo> parseEdid(std::span<const std::uint8_t> bytes);

}  // namespace mosaro::platform::x11
