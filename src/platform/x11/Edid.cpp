#include "platform/x11/Edid.hpp"

#include <algorithm>
#include <array>

namespace mosaro::platform::x11 {

std::optional<EdidInfo> parseEdid(std::span<const std::uint8_t> bytes) {
    static constexpr std::array<std::uint8_t, 8> header{0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x00};
    if (bytes.size() < 128 || !std::equal(header.begin(), header.end(), bytes.begin())) return std::nullopt;
    EdidInfo info;
    info.serialNumber = static_cast<std::uint32_t>(bytes[12]) | static_cast<std::uint32_t>(bytes[13]) << 8 |
                        static_cast<std::uint32_t>(bytes[14]) << 16 | static_cast<std::uint32_t>(bytes[15]) << 24;
    // Four 18-byte descriptors; a display descriptor starts with three zero bytes, its tag
    // follows, and the text (up to 13 bytes) ends at a line feed.
    for (std::size_t offset = 54; offset + 18 <= 126; offset += 18) {
        auto d = bytes.subspan(offset, 18);
        if (d[0] != 0 || d[1] != 0 || d[2] != 0 || d[3] != 0xfc) continue;
        std::string text;
        for (std::size_t i = 5; i < 18 && d[i] != 0x0a && d[i] != 0; ++i) {
            // Printable ASCII only: the field is specified as such, and anything else would
            // end up in the display's key.
            if (d[i] >= 0x20 && d[i] < 0x7f) text += static_cast<char>(d[i]);
        }
        while (!text.empty() && text.back() == ' ') text.pop_back();
        info.name = text;
        break;
    }
    return info;
}

}  // namespace mosaro::platform::x11
