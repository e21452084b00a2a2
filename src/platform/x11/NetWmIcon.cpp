/*
 * Walks the _NET_WM_ICON item list one picture at a time and remembers only the offset and size of
 * the best-sized picture. It then copies that picture out with each pixel converted to
 * premultiplied alpha.
 */
#include "platform/x11/NetWmIcon.hpp"

#include <algorithm>

namespace mosaro::platform::x11 {

namespace {

std::uint32_t premultiplied(std::uint32_t argb) {
    const std::uint32_t a = argb >> 24;
    if (a == 255) return argb;
    // Rounds to nearest: colour 200 at alpha 128 gives (25600 + 127) / 255 = 100.
    auto scale = [a](std::uint32_t c) { return (c * a + 127) / 255; };
    return (a << 24) | (scale((argb >> 16) & 0xff) << 16) | (scale((argb >> 8) & 0xff) << 8) | scale(argb & 0xff);
}

}  // namespace

std::optional<Image> NetWmIcon::pick(std::span<const std::uint32_t> property, int side) {
    struct Found {
        std::size_t offset;
        std::uint32_t width, height;
    };
    std::optional<Found> best;
    const std::uint32_t wanted = static_cast<std::uint32_t>(std::max(side, 1));
    std::size_t at = 0;
    // Stops at the first zero, oversized or truncated picture and keeps what was found before it.
    while (property.size() - at >= 2) {
        const std::uint32_t width = property[at], height = property[at + 1];
        if (width == 0 || height == 0 || width > maximumSide || height > maximumSide) break;
        const std::size_t count = static_cast<std::size_t>(width) * height;
        if (property.size() - at - 2 < count) break;
        const std::uint32_t larger = std::max(width, height);
        const Found here{at + 2, width, height};
        if (!best) {
            best = here;
        } else {
            const std::uint32_t bestLarger = std::max(best->width, best->height);
            const bool bestFits = bestLarger >= wanted, hereFits = larger >= wanted;
            // Example with side 48 and pictures of 16, 64 and 32: 16 is kept first, 64 replaces it
            // as the first that fits, and 32 does not fit, so 64 stays.
            if ((hereFits && (!bestFits || larger < bestLarger)) || (!hereFits && !bestFits && larger > bestLarger)) best = here;
        }
        at += 2 + count;
    }
    if (!best) return std::nullopt;
    Image image;
    image.width = static_cast<int>(best->width);
    image.height = static_cast<int>(best->height);
    const auto pixels = property.subspan(best->offset, static_cast<std::size_t>(best->width) * best->height);
    image.pixels.reserve(pixels.size());
    for (const std::uint32_t pixel : pixels) image.pixels.push_back(premultiplied(pixel));
    return image;
}

}  // namespace mosaro::platform::x11
