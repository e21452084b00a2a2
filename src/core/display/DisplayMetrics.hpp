#pragma once
// Small rules that turn raw display data into readable facts.

#include <cstdint>
#include <optional>
#include <string>

#include "core/support/Geometry.hpp"

namespace mosaro::DisplayMetrics {

// The three-letter EDID manufacturer code ("APP" for 1552); absent for numbers that do not
// spell three letters A…Z.
std::optional<std::string> manufacturerCode(std::uint32_t vendorNumber);

// "0x" and upper-case hexadecimal digits without leading zeros (15 → "0xF").
std::string hex(std::uint32_t value);

// The strips of a screen taken by the menu bar and the Dock; never negative.
struct ReservedEdges {
    double top = 0;
    double bottom = 0;
    double left = 0;
    double right = 0;
    bool operator==(const ReservedEdges&) const = default;
};

// Both rectangles in X11 root coordinates (y down).
ReservedEdges reservedEdges(const Rect& frame, const Rect& visibleFrame);

// The diagonal in inches of a size in millimetres; absent unless both sides are positive.
std::optional<double> diagonalInches(const Size& millimetres);

// Pixels per inch across; absent unless both values are positive.
std::optional<double> pixelsPerInch(std::int64_t pixelWidth, double millimetresWidth);

// A common ratio label ("16:9", portrait "9:16"), or the ratio with two German decimals
// ("1,11:1", portrait "1:1,11"); absent when a side is below 1.
std::optional<std::string> aspectRatio(std::int64_t width, std::int64_t height);

}  // namespace mosaro::DisplayMetrics
