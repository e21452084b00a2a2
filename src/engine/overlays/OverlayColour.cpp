#include "engine/overlays/OverlayColour.hpp"

#include <cstdint>

#include "core/support/Text.hpp"

namespace mosaro {

namespace {
std::optional<std::uint32_t> hexDigit(char c) {
    if (c >= '0' && c <= '9') return static_cast<std::uint32_t>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<std::uint32_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<std::uint32_t>(c - 'A' + 10);
    return std::nullopt;
}

double component(std::uint32_t value, int shift) { return static_cast<double>((value >> shift) & 0xffu) / 255.0; }
}  // namespace

std::optional<platform::Colour> OverlayColour::fromHexString(std::string_view text) {
    // Blanks and tabs go, line breaks stay (and then spoil the digits).
    auto digits = text::trimView(text);
    if (digits.starts_with('#')) digits.remove_prefix(1);
    // Only six or eight digits mean a colour; eight digits always fit into 32 bits.
    if (digits.size() != 6 && digits.size() != 8) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : digits) {
        auto d = hexDigit(c);
        if (!d) return std::nullopt;
        value = value << 4 | *d;
    }
    double alpha = digits.size() == 8 ? component(value, 24) : 1.0;
    return platform::Colour{component(value, 16), component(value, 8), component(value, 0), alpha};
}

double OverlayColour::luma(const platform::Colour& c) { return 0.299 * c.red + 0.587 * c.green + 0.114 * c.blue; }

}  // namespace mosaro
