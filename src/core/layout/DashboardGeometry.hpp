#pragma once
// Where each dashboard tile lies in the canvas: the display's real layout, scaled uniformly
// into the canvas and centred. Nothing here rounds beyond the layout's own rounding.

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "core/layout/LayoutKind.hpp"
#include "core/layout/LayoutOptions.hpp"
#include "core/layout/TileArrangement.hpp"
#include "core/support/Geometry.hpp"
#include "core/support/WindowID.hpp"

namespace mosaro {

struct DashboardGeometry {
    struct Tile {
        WindowID window;   // also the tile's identity
        Rect frame;        // in canvas coordinates
        std::size_t slot;  // the window's position in the order (0 = master slot)

        const WindowID& id() const { return window; }
        bool operator==(const Tile&) const = default;
    };

    struct Preview {
        std::vector<Tile> tiles;  // in slot order
        double scale = 1.0;       // canvas points per screen point
        Rect screenRect;          // the display's area in the canvas, scaled and centred

        bool operator==(const Preview&) const = default;

        // The first tile showing the window.
        std::optional<Tile> tile(const WindowID& window) const;
        // The first tile whose frame contains the point (right and bottom edges excluded).
        std::optional<Tile> tile(Point point) const;
    };

    // Without windows, with a screen of no (or no finite) size, or with an empty canvas: no
    // tiles, scale 1 and the canvas as screenRect.
    static Preview preview(const TileArrangement& arrangement, const Rect& screen, const Rect& canvas,
                           LayoutKind layout, const LayoutOptions& options);
};

std::ostream& operator<<(std::ostream& os, const DashboardGeometry::Tile& tile);

}  // namespace mosaro

template <>
struct std::hash<mosaro::DashboardGeometry::Tile> {
    std::size_t operator()(const mosaro::DashboardGeometry::Tile& tile) const noexcept;
};

template <>
struct std::hash<mosaro::DashboardGeometry::Preview> {
    std::size_t operator()(const mosaro::DashboardGeometry::Preview& preview) const noexcept;
};
