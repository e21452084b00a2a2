#pragma once
// One tile of the dashboard canvas, drawn: the window's thumbnail when one has been taken,
// else a schematic face with the application's icon, name and window title as far as the
// tile's size allows; a border that tells the tile's state; a lift (shadow, scale, opacity)
// for a dragged or picked-up tile; and a small crown on the tile in the master slot. Tiles
// keep no state: the canvas draws them afresh from the model.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRectF>

#include <optional>

#include "app/dashboard/DashboardTileStyle.hpp"
#include "engine/overlays/DashboardOverlay.hpp"

namespace mosaro::app {

// The system font at a size in points (our points are the display's pixels).
QFont dashboardFont(double size, QFont::Weight weight);
// The colours the tiles use, taken from the application's palette.
QColor dashboardAccent();
QColor dashboardOrange();

// The crown in the tile's top-left corner: white on an orange disc.
struct DashboardMasterMark {
    // The disc's diameter and its distance from the tile's corner.
    static constexpr double diameter = 17;
    static constexpr double inset = 5;
    static void paint(QPainter& painter, const QRectF& tile);
};

// The face of a tile without a thumbnail.
struct DashboardTileFallback {
    const DashboardWindowInfo* info = nullptr;
    double side = 0;  // the tile's shorter side
    // The application's own icon; without one the icon theme's icon of its name is used,
    // else the window symbol.
    const QImage* icon = nullptr;
    void paint(QPainter& painter, const QRectF& tile) const;
};

struct DashboardTileView {
    DashboardGeometry::Tile tile;
    const DashboardWindowInfo* info = nullptr;
    const QImage* image = nullptr;
    double imageOpacity = 1;  // fades a newly arrived thumbnail in
    bool isSelected = false;
    bool isGrabbed = false;
    bool isDropTarget = false;
    bool isDragged = false;
    const QImage* icon = nullptr;  // the application's own icon, when it has one
    // The lift on its way after a pick-up or a release (else the state's own).
    std::optional<DashboardTileStyle::Lift> movingLift;

    // Draws the tile at `frame` (its place in the canvas, maybe moving or dragged).
    void paint(QPainter& painter, const QRectF& frame) const;
};

}  // namespace mosaro::app
