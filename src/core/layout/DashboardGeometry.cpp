/*
 * Builds the dashboard preview by running the chosen layout engine on the real screen, then
 * mapping each resulting frame into the canvas with one uniform scale and a centring offset. Tiles
 * can be found by window or by point. The hashes for tiles and previews combine the same fields
 * that equality compares.
 */
#include "core/layout/DashboardGeometry.hpp"

#include <cmath>
#include <ostream>

#include "core/layout/LayoutEngine.hpp"
#include "core/support/HashCombine.hpp"

namespace mosaro {

std::optional<DashboardGeometry::Tile> DashboardGeometry::Preview::tile(const WindowID& window) const {
    for (const Tile& t : tiles) {
        // A linear search in slot order, so the first match wins.
        if (t.window == window) return t;
    }
    return std::nullopt;
}

std::optional<DashboardGeometry::Tile> DashboardGeometry::Preview::tile(Point point) const {
    for (const Tile& t : tiles) {
        // Where frames overlap, the tile with the lower slot wins.
        if (t.frame.contains(point)) return t;
    }
    return std::nullopt;
}

DashboardGeometry::Preview DashboardGeometry::preview(const TileArrangement& arrangement, const Rect& screen,
                                                      const Rect& canvas, LayoutKind layout,
                                                      const LayoutOptions& options) {
    // An infinite screen would scale everything to nothing (and feed infinities to the
    // layout), so it counts as unusable like a zero or NaN one.
    const bool screenUsable = screen.width > 0 && screen.height > 0 && screen.isFinite();
    if (arrangement.order.empty() || !screenUsable || canvas.isEmpty()) {
        return {{}, 1.0, canvas};
    }

    // Frames are in screen coordinates. A window the engine leaves out gets no tile, so slot
    // numbers may skip.
    const FrameMap frames = LayoutRegistry::engine(layout).arrange(arrangement.order, screen, options);

    // The smaller ratio keeps the whole screen inside the canvas: a 2000×1000 screen in an 800×800
    // canvas gives scale 0.4 and an 800×400 screenRect, offset 200 from the top and from the
    // bottom.
    const double scale = std::fmin(canvas.width / screen.width, canvas.height / screen.height);
    const double width = screen.width * scale;
    const double height = screen.height * scale;
    const Rect screenRect{canvas.minX() + (canvas.width - width) / 2, canvas.minY() + (canvas.height - height) / 2,
                          width, height};

    Preview result{{}, scale, screenRect};
    for (std::size_t i = 0; i < arrangement.order.size(); ++i) {
        const WindowID& window = arrangement.order[i];
        const auto found = frames.find(window);
        if (found == frames.end()) continue;
        const Rect& f = found->second;
        // Each frame is shifted to the screen's origin, scaled, then moved to screenRect's corner.
        // The slot is the window's index in the order, even when earlier windows were skipped.
        result.tiles.push_back({window,
                                {screenRect.minX() + (f.minX() - screen.minX()) * scale,
                                 screenRect.minY() + (f.minY() - screen.minY()) * scale, f.width * scale,
                                 f.height * scale},
                                i});
    }
    return result;
}

std::ostream& operator<<(std::ostream& os, const DashboardGeometry::Tile& tile) {
    return os << tile.window << "@" << tile.slot << " " << tile.frame;
}

}  // namespace mosaro

std::size_t std::hash<mosaro::DashboardGeometry::Tile>::operator()(
    const mosaro::DashboardGeometry::Tile& tile) const noexcept {
    return mosaro::hashing::hashOf(tile.window, tile.frame, tile.slot);
}

std::size_t std::hash<mosaro::DashboardGeometry::Preview>::operator()(
    const mosaro::DashboardGeometry::Preview& preview) const noexcept {
    return mosaro::hashing::hashOf(preview.tiles, preview.scale, preview.screenRect);
}
