/*
 * Computes the tray and menu glyphs as plain rectangles and draws them with QPainter. `appearance`
 * picks a glyph for a layout or for the paused state. `glyph` lays out the frame and the shapes
 * inside `inner`. `paint` scales that geometry into a target and flips it to the painter's axes.
 * `icon` wraps `paint` in a QIconEngine and caches one QIcon per appearance, size and style.
 */
#include "app/StatusBarIcon.hpp"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

#include <map>
#include <ostream>
#include <tuple>

namespace mosaro::app {

namespace {

using Appearance = StatusBarIcon::Appearance;
using Shape = StatusBarIcon::Shape;

Shape filled(double x, double y, double w, double h) { return {{x, y, w, h}, true, 0}; }
// Outlines are stroked 1.2 points wide, the same width as the gaps between panes.
Shape outline(double x, double y, double w, double h) { return {{x, y, w, h}, false, 1.2}; }

// Draws on demand, keeping the glyph's aspect, so the tray and menus get sharp pixels at
// every size and device pixel ratio they ask for.
class GlyphIconEngine final : public QIconEngine {
public:
    GlyphIconEngine(Appearance appearance, Size size, StatusBarIcon::Style style)
        : appearance_(appearance), size_(size), style_(style) {}
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        // The rim is drawn four times at one-pixel offsets, then the light glyph on top, so only a
        // thin dark edge shows around it.
        if (style_ == StatusBarIcon::Style::tray) {
            // The rim: the glyph in a translucent dark, shifted one pixel each way.
            const QColor rim(0, 0, 0, 150);
            for (const QPointF d : {QPointF(-1, 0), QPointF(1, 0), QPointF(0, -1), QPointF(0, 1)})
                StatusBarIcon::paint(*painter, QRectF(rect).translated(d), appearance_, size_, rim);
            StatusBarIcon::paint(*painter, QRectF(rect), appearance_, size_, QColor(0xf4, 0xf4, 0xf4));
            return;
        }
        const QPalette palette = QApplication::palette();
        QColor colour = palette.color(mode == QIcon::Selected ? QPalette::HighlightedText : QPalette::WindowText);
        // Disabled overrides both the normal and the selected colour.
        if (mode == QIcon::Disabled) colour = palette.color(QPalette::Disabled, QPalette::WindowText);
        StatusBarIcon::paint(*painter, QRectF(rect), appearance_, size_, colour);
    }
    // Draws at exactly the requested size into a transparent pixmap, so nothing is scaled from a
    // cached bitmap.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }
    // Claims every size, so Qt always asks `paint` for the exact size it needs.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QIconEngine* clone() const override { return new GlyphIconEngine(appearance_, size_, style_); }
    QString iconName() override { return QStringLiteral("mosaro"); }

private:
    Appearance appearance_;
    Size size_;
    StatusBarIcon::Style style_;
};

}  // namespace

Appearance StatusBarIcon::appearance(LayoutKind layout) {
    switch (layout) {
        case LayoutKind::dwindle: return Appearance::dwindle;
        case LayoutKind::master: return Appearance::master;
        case LayoutKind::masterLeft: return Appearance::masterLeft;
        case LayoutKind::masterRight: return Appearance::masterRight;
        case LayoutKind::centered: return Appearance::centered;
        case LayoutKind::scrolling: return Appearance::scrolling;
        case LayoutKind::grid: return Appearance::grid;
    }
    // Reached only for a value outside the enumeration.
    return Appearance::dwindle;
}

Appearance StatusBarIcon::appearance(bool enabled, bool permissionGranted, LayoutKind layout) {
    if (!enabled || !permissionGranted) return Appearance::paused;
    return appearance(layout);
}

StatusBarIcon::Glyph StatusBarIcon::glyph(Appearance appearance, Size size) {
    Glyph g;
    // The frame is inset by 1 from each edge. Everything below is placed in units of `inner`, with
    // X and Y at its bottom-left corner.
    g.frame = {1, 1, size.width - 2, size.height - 2};
    g.inner = g.frame.insetBy(2.4, 2.4);
    const double X = g.inner.x, Y = g.inner.y, W = g.inner.width, H = g.inner.height;
    const double R = X + W, mx = X + W / 2, my = Y + H / 2;
    auto& s = g.shapes;
    switch (appearance) {
        case Appearance::dwindle:
            // With W = 10, the left pane is 4.6 wide, and the right column starts at X + 5.6, a
            // gap of 1.0. Its two cells are 0.5H − 0.6 high; the upper one starts at my + 0.6 and
            // the lower one ends at my − 0.6, leaving 1.2 between them.
            s = {filled(X, Y, 0.46 * W, H), filled(X + 0.56 * W, my + 0.6, 0.44 * W, 0.5 * H - 0.6),
                 filled(X + 0.56 * W, Y, 0.44 * W, 0.5 * H - 0.6)};
            break;
        case Appearance::master:
            s = {filled(X, Y, 0.58 * W, H), filled(X + 0.68 * W, my + 0.6, 0.32 * W, 0.5 * H - 0.6),
                 filled(X + 0.68 * W, Y, 0.32 * W, 0.5 * H - 0.6)};
            break;
        case Appearance::masterLeft:
            s = {filled(X, Y, 0.58 * W, H), filled(R - 0.32 * W, my + 0.6, 0.32 * W, 0.5 * H - 0.6),
                 filled(R - 0.32 * W, Y, 0.32 * W, 0.5 * H - 0.6)};
            break;
        case Appearance::masterRight:
            s = {filled(R - 0.58 * W, Y, 0.58 * W, H), filled(X, my + 0.6, 0.32 * W, 0.5 * H - 0.6),
                 filled(X, Y, 0.32 * W, 0.5 * H - 0.6)};
            break;
        case Appearance::grid: {
            // Each cell is 0.6 short of half, so the second column starts at X + c + 1.2 and ends
            // exactly at X + W, with a 1.2 gap.
            const double c = 0.5 * W - 0.6, d = 0.5 * H - 0.6;
            s = {filled(X, Y, c, d), filled(X, Y + d + 1.2, c, d), filled(X + c + 1.2, Y, c, d),
                 filled(X + c + 1.2, Y + d + 1.2, c, d)};
            break;
        }
        case Appearance::centered: {
            const double w = 0.2 * W;
            // The middle pane runs from X + w + 1.2 to R − w − 1.2, with a 1.2 gap on each side.
            s = {filled(X, Y, w, H), filled(X + w + 1.2, Y, W - 2 * (w + 1.2), H), filled(R - w, Y, w, H)};
            break;
        }
        case Appearance::scrolling: {
            const double c = 0.26 * W;
            // The columns start at 0, 0.37W and 0.74W, each 0.26W wide, so they end exactly at R.
            // The two outer ones are outlines, shortened by 12 % at top and bottom.
            s = {outline(X, Y + 0.12 * H, c, 0.76 * H), filled(X + 0.37 * W, Y, c, H),
                 outline(X + 0.74 * W, Y + 0.12 * H, c, 0.76 * H)};
            break;
        }
        case Appearance::paused: {
            const double b = 0.26 * W;
            // The two bars sit 1 point on each side of the centre line.
            s = {filled(mx - b - 1, Y, b, H), filled(mx + 1, Y, b, H)};
            break;
        }
    }
    return g;
}

void StatusBarIcon::paint(QPainter& painter, const QRectF& target, Appearance appearance, Size size, const QColor& colour) {
    // Written as `!(> 0)` so that a NaN size is rejected too.
    if (!(size.width > 0) || !(size.height > 0) || target.isEmpty()) return;
    const Glyph g = glyph(appearance, size);
    // Uniform scale: a 32 × 32 target with the 16 × 14 menu size gives min(2, 2.29) = 2, so the
    // glyph is drawn 32 × 28 and shifted down 2 to centre it.
    const double scale = std::min(target.width() / size.width, target.height() / size.height);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(target.x() + (target.width() - size.width * scale) / 2,
                      target.y() + (target.height() - size.height * scale) / 2);
    painter.scale(scale, scale);
    // The glyph's y grows upward from the bottom edge; the painter's grows downward.
    auto flipped = [&](const Rect& r) { return QRectF(r.x, size.height - r.y - r.height, r.width, r.height); };

    QPen framePen(colour, g.frameLineWidth);
    painter.setPen(framePen);
    painter.setBrush(Qt::NoBrush);
    // The frame is only stroked. The shapes then set their own pen and brush.
    painter.drawRoundedRect(flipped(g.frame), g.cornerRadius, g.cornerRadius);
    for (const auto& shape : g.shapes) {
        if (shape.filled) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(colour);
        } else {
            painter.setPen(QPen(colour, shape.lineWidth));
            painter.setBrush(Qt::NoBrush);
        }
        painter.drawRect(flipped(shape.rect));
    }
    painter.restore();
}

QIcon StatusBarIcon::icon(Appearance appearance, Size size, Style style) {
    // The menus ask for the same few glyphs on every refill. Never destroyed, like the
    // application's other icon caches.
    using Key = std::tuple<int, double, double, int>;
    static auto* const icons = new std::map<Key, QIcon>;
    const Key key{static_cast<int>(appearance), size.width, size.height, static_cast<int>(style)};
    // A cached QIcon is returned as a copy of the stored icon.
    if (auto it = icons->find(key); it != icons->end()) return it->second;
    QIcon icon(new GlyphIconEngine(appearance, size, style));
    icons->emplace(key, icon);
    return icon;
}

std::ostream& operator<<(std::ostream& os, StatusBarIcon::Appearance appearance) {
    static constexpr const char* names[] = {"dwindle", "master", "masterLeft", "masterRight",
                                            "grid", "centered", "scrolling", "paused"};
    // The names are indexed by the enumeration's value and follow its order.
    return os << names[static_cast<int>(appearance)];
}

std::ostream& operator<<(std::ostream& os, const StatusBarIcon::Shape& shape) {
    // The rectangle is printed by Rect's own stream operator.
    return os << (shape.filled ? "filled " : "outline ") << shape.rect;
}

}  // namespace mosaro::app
