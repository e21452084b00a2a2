#pragma once
// The application's icon in the tray and the layout glyphs of its menus: a rounded frame
// around a miniature of a layout, or two pause bars while tiling is off or the permission
// is missing.
//
// The geometry is a pure function of the appearance and the size (`glyph`), in points with
// the origin at the image's bottom-left corner and y growing upward; `paint` draws it with
// QPainter into any rectangle, and `icon` makes a QIcon that draws it on demand at whatever
// size and resolution it is asked for.

#include <QIcon>

#include <iosfwd>
#include <optional>
#include <vector>

#include "core/layout/LayoutKind.hpp"
#include "core/support/Geometry.hpp"

class QPainter;
class QRectF;
class QColor;

namespace mosaro::app {

struct StatusBarIcon {
    enum class Appearance { dwindle, master, masterLeft, masterRight, grid, centered, scrolling, paused };

    // One drawn part: a filled rectangle, or an outline stroked with `lineWidth`.
    struct Shape {
        Rect rect;
        bool filled = true;
        double lineWidth = 0;
        bool operator==(const Shape&) const = default;
    };
    struct Glyph {
        Rect frame;               // stroked as a rounded rectangle
        double cornerRadius = 3;
        double frameLineWidth = 1.4;
        Rect inner;               // the frame inset by 2.4: the area the shapes fill
        std::vector<Shape> shapes;
    };

    // The glyph of a layout (the case of the same name).
    static Appearance appearance(LayoutKind layout);
    // What the tray shows: paused unless tiling is on and the permission is granted, else
    // the glyph of the general layout.
    static Appearance appearance(bool enabled, bool permissionGranted, LayoutKind layout);

    static Glyph glyph(Appearance appearance, Size size);

    // Draws the glyph of `size` scaled uniformly into `target` (centred), in `colour`.
    static void paint(QPainter& painter, const QRectF& target, Appearance appearance, Size size, const QColor& colour);

    // The menu glyphs at 16 × 14 points draw in the palette's text colour (the highlighted
    // text colour when selected), the way a template image takes the colour of the menu it
    // sits in. A tray cannot tell its icons its colour, and panels are dark or light: the
    // tray glyph (18 × 16) is light with a dark rim, legible on either.
    enum class Style { palette, tray };
    static QIcon icon(Appearance appearance, Size size, Style style = Style::palette);
    static constexpr Size barSize{18, 16};
    static constexpr Size menuSize{16, 14};
};

std::ostream& operator<<(std::ostream& os, StatusBarIcon::Appearance appearance);
std::ostream& operator<<(std::ostream& os, const StatusBarIcon::Shape& shape);

}  // namespace mosaro::app
