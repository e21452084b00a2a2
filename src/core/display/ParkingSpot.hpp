#pragma once
// Where the windows of inactive workspaces are parked when they are hidden off-screen:
// one point inside the bottom-right corner of the right-most screen (the lowest of equally
// right-most screens), so that a window whose top-left corner sits there lies almost
// entirely outside every screen.
//
// Screens are the full frames of all screens (menu bar and Dock included) in the system's
// screen order, in global coordinates (origin top-left of the primary screen, y down).

#include <span>

#include "core/support/Geometry.hpp"

namespace mosaro::ParkingSpot {

// A window whose top-left corner lies this close to the parking spot (in each coordinate)
// sits there: the window system may round a position it was sent to by a fraction of a
// point. A window merely near the screen edge is not parked: a narrow tile of a crowded
// layout may well start a few points left of the right edge.
inline constexpr double tolerance = 1.0;

// The top-left corner for a parked window; (10000, 0) when there are no screens.
Point origin(std::span<const Rect> screens);

// Whether the window's top-left corner sits at the parking spot; false when there are no
// screens or the frame has a non-finite value.
bool isParked(const Rect& windowFrame, std::span<const Rect> screens);

}  // namespace mosaro::ParkingSpot
