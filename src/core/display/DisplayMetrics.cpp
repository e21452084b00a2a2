/*
 * Pure conversions from raw display numbers to values and German-formatted labels for the
 * diagnostics. None of them keeps state, and each returns no value rather than a meaningless one
 * when its input is out of range or not finite.
 */
#include "core/display/DisplayMetrics.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "core/support/GermanNumber.hpp"

namespace mosaro::DisplayMetrics {

std::optional<std::string> manufacturerCode(std::uint32_t vendorNumber) {
    // The first letter must be 1…26 as well: 1024 is "A" followed by zeros, 27647 "Z" and ones.
    if (vendorNumber < 1024 || vendorNumber > 27647) return std::nullopt;
    // Each letter takes 5 bits, the first letter in the highest bits. 1552 splits into 1, 16 and
    // 16, and adding each to '@', the character before 'A', spells "APP".
    const std::array<std::uint32_t, 3> letters = {vendorNumber >> 10, (vendorNumber >> 5) & 31, vendorNumber & 31};
    std::string code;
    for (std::uint32_t n : letters) {
        if (n == 0 || n > 26) return std::nullopt;
        code += static_cast<char>('@' + n);
    }
    return code;
}

std::string hex(std::uint32_t value) { return fmt::format("0x{:X}", value); }

ReservedEdges reservedEdges(const Rect& frame, const Rect& visibleFrame) {
    auto low = [](double a, double b) { return std::min(a, b); };
    auto high = [](double a, double b) { return std::max(a, b); };
    // Not greater than 0 (NaN included) counts as nothing reserved.
    auto positive = [](double v) { return v > 0 ? v : 0.0; };
    // Edges are compared by their smaller and larger coordinate, so negative sizes read like
    // standard ones. With a frame spanning y 0…900 and a visible frame spanning y 25…900, top is
    // 25 and bottom is 0.
    return {
        positive(low(visibleFrame.minY(), visibleFrame.maxY()) - low(frame.minY(), frame.maxY())),
        positive(high(frame.minY(), frame.maxY()) - high(visibleFrame.minY(), visibleFrame.maxY())),
        positive(low(visibleFrame.minX(), visibleFrame.maxX()) - low(frame.minX(), frame.maxX())),
        positive(high(frame.minX(), frame.maxX()) - high(visibleFrame.minX(), visibleFrame.maxX())),
    };
}

std::optional<double> diagonalInches(const Size& millimetres) {
    if (!(millimetres.width > 0 && millimetres.height > 0)) return std::nullopt;
    // There are 25.4 millimetres per inch, so 300 × 200 mm gives a diagonal of about 14.2 inches.
    const double inches = std::hypot(millimetres.width, millimetres.height) / 25.4;
    if (!std::isfinite(inches)) return std::nullopt;
    return inches;
}

std::optional<double> pixelsPerInch(std::int64_t pixelWidth, double millimetresWidth) {
    if (pixelWidth <= 0 || !(millimetresWidth > 0)) return std::nullopt;
    // 2560 pixels across 254 mm, which is 10 inches, give 256.
    const double ppi = static_cast<double>(pixelWidth) / (millimetresWidth / 25.4);
    if (!std::isfinite(ppi)) return std::nullopt;
    return ppi;
}

std::optional<std::string> aspectRatio(std::int64_t width, std::int64_t height) {
    if (width < 1 || height < 1) return std::nullopt;
    const double larger = static_cast<double>(std::max(width, height));
    const double smaller = static_cast<double>(std::min(width, height));
    const double r = larger / smaller;
    struct Known {
        double ratio;
        int first;
        int second;
    };
    static constexpr std::array<Known, 10> known = {{
        {32.0 / 9, 32, 9},
        {43.0 / 18, 21, 9},
        {64.0 / 27, 21, 9},
        {21.0 / 9, 21, 9},
        {16.0 / 9, 16, 9},
        {16.0 / 10, 16, 10},
        {3.0 / 2, 3, 2},
        {4.0 / 3, 4, 3},
        {5.0 / 4, 5, 4},
        {1.0, 1, 1},
    }};
    const bool landscape = width >= height;
    for (const Known& k : known) {
        // The tolerance is 1.5 % relative, and the first match in table order wins. 3440 × 1440
        // (2.389) is labelled "21:9" through 43/18; 1920 × 1080 gives "16:9" and 1080 × 1920 gives
        // "9:16".
        if (std::fabs(r - k.ratio) / k.ratio < 0.015) {
            return landscape ? fmt::format("{}:{}", k.first, k.second) : fmt::format("{}:{}", k.second, k.first);
        }
    }
    // Without a match, 1000 × 900 gives "1,11:1".
    const std::string text = germanNumber::decimal(r, 2);
    return landscape ? text + ":1" : "1:" + text;
}

}  // namespace mosaro::DisplayMetrics
