#include "core/display/ParkingSpot.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

namespace mosaro::ParkingSpot {

namespace {

// Edges as the larger or smaller coordinate, so that a rectangle with a negative size is
// read the same way as its standardised form.
double rightEdge(const Rect& r) { return std::max(r.minX(), r.maxX()); }
double bottomEdge(const Rect& r) { return std::max(r.minY(), r.maxY()); }
double leftEdge(const Rect& r) { return std::min(r.minX(), r.maxX()); }
double topEdge(const Rect& r) { return std::min(r.minY(), r.maxY()); }

// The right-most screen and, among equally right-most ones, the lowest; on a full tie the
// earlier one. A screen with a non-finite value cannot be a parking place (it would send
// windows to NaN or infinity) and is passed over.
std::optional<Rect> parkingScreen(std::span<const Rect> screens) {
    std::optional<Rect> best;
    for (const Rect& screen : screens) {
        if (!screen.isFinite()) continue;
        if (!best || rightEdge(screen) > rightEdge(*best) ||
            (rightEdge(screen) == rightEdge(*best) && bottomEdge(screen) > bottomEdge(*best))) {
            best = screen;
        }
    }
    return best;
}

}  // namespace

Point origin(std::span<const Rect> screens) {
    const std::optional<Rect> screen = parkingScreen(screens);
    if (!screen) return {10000, 0};
    return {rightEdge(*screen) - 1, bottomEdge(*screen) - 1};
}

bool isParked(const Rect& windowFrame, std::span<const Rect> screens) {
    if (!parkingScreen(screens)) return false;
    const Point spot = origin(screens);
    // Written so that a NaN coordinate gives false.
    return std::abs(leftEdge(windowFrame) - spot.x) <= tolerance && std::abs(topEdge(windowFrame) - spot.y) <= tolerance;
}

}  // namespace mosaro::ParkingSpot
