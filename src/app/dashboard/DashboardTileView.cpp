/*
 * Paints one dashboard tile with QPainter, in layers: a layered shadow, a tinted plate, the
 * thumbnail cross-faded with the schematic face, an inset border, and a crown for slot 0.
 * DashboardTileView::paint drives the drawing. It takes every measure from DashboardTileStyle and
 * its colours from the application palette, and hands the face to DashboardTileFallback. Each
 * change to the painter is wrapped in save and restore, so the caller's painter comes back
 * unchanged.
 */
#include "app/dashboard/DashboardTileView.hpp"

#include <QApplication>
#include <QFontMetricsF>
#include <QIcon>
#include <QLinearGradient>
#include <QPainterPath>
#include <QPalette>
#include <algorithm>
#include <cmath>

#include "app/SymbolIcon.hpp"
#include "app/dashboard/DashboardTileStyle.hpp"

namespace mosaro::app {

namespace {

QPainterPath rounded(const QRectF& rect, double radius) {
    QPainterPath path;
    // The radius is held between 0 and half the shorter side, so a small or thin rectangle still
    // gets a valid rounded shape.
    const double r = std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2);
    path.addRoundedRect(rect, r, r);
    return path;
}

QColor withAlpha(QColor colour, double alpha) {
    // The alpha is clamped because mixed lifts can overshoot 1 or go below 0 on the spring.
    colour.setAlphaF(static_cast<float>(std::clamp(alpha, 0.0, 1.0)));
    return colour;
}

QColor textColour() { return QApplication::palette().color(QPalette::WindowText); }

// The icon theme's icon named like an application, if any.
QIcon themeIcon(const DashboardWindowInfo& info) {
    if (info.applicationName.empty()) return {};
    const QString name = QString::fromStdString(info.applicationName);
    // The exact application name is tried first, then its lower-case form.
    for (const QString& candidate : {name, name.toLower()})
        if (QIcon::hasThemeIcon(candidate)) return QIcon::fromTheme(candidate);
    return {};
}

// A soft shadow under a rounded shape: a few widening layers, fading outward.
void paintShadow(QPainter& painter, const QRectF& rect, double radius, const DashboardTileStyle::Lift& lift) {
    constexpr int layers = 6;
    painter.save();
    painter.setPen(Qt::NoPen);
    const QRectF base = rect.translated(0, lift.shadowOffsetY);
    // The widest, faintest layer is drawn first; the narrower layers overlap toward the middle, so
    // the shadow darkens toward the tile. With a dragged tile's alpha of 0.35, the innermost
    // layer's alpha is 0.35/6 × 1.6 ≈ 0.093, that is 24 of 255.
    for (int i = layers; i >= 1; --i) {
        const double grow = lift.shadowRadius * i / layers;
        const double alpha = lift.shadowAlpha / layers * 1.6 * (1.0 - static_cast<double>(i - 1) / layers);
        painter.setBrush(QColor(0, 0, 0, std::clamp(static_cast<int>(std::lround(alpha * 255)), 0, 255)));
        // Growing by grow/2 on each side widens the layer by grow in all, and its corner radius
        // grows with it.
        painter.drawPath(rounded(base.adjusted(-grow / 2, -grow / 2, grow / 2, grow / 2), radius + grow / 2));
    }
    painter.restore();
}

}  // namespace

QFont dashboardFont(double size, QFont::Weight weight) {
    QFont font = QApplication::font();
    // A non-finite size falls back to 12. Other sizes are held to 1..200 and rounded to a whole
    // pixel size.
    const double clamped = std::isfinite(size) ? std::clamp(size, 1.0, 200.0) : 12.0;
    font.setPixelSize(static_cast<int>(std::lround(clamped)));
    font.setWeight(weight);
    return font;
}

QColor dashboardAccent() { return QApplication::palette().color(QPalette::Highlight); }
QColor dashboardOrange() { return QColor(255, 149, 0); }

void DashboardMasterMark::paint(QPainter& painter, const QRectF& tile) {
    const QRectF disc(tile.left() + inset, tile.top() + inset, diameter, diameter);
    QLinearGradient gradient(disc.topLeft(), disc.bottomLeft());
    gradient.setColorAt(0, QColor(255, 179, 64));
    gradient.setColorAt(1, QColor(242, 120, 0));
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(disc);
    // The glyph is 9 points, with 4 points around it.
    const QRectF glyph = disc.adjusted(4, 4, -4, -4);
    SymbolIcon::drawn("crown.fill", Qt::white).paint(&painter, glyph.toAlignedRect());
    painter.restore();
}

void DashboardTileFallback::paint(QPainter& painter, const QRectF& tile) const {
    // Serves as the name and title when there is no window info, so the face gets no text lines.
    const std::string empty;
    const auto face = DashboardTileStyle::face(side, info != nullptr, info ? info->applicationName : empty, info ? info->title : empty);
    const QRectF box = tile.adjusted(DashboardTileStyle::facePadding, DashboardTileStyle::facePadding, -DashboardTileStyle::facePadding,
                                     -DashboardTileStyle::facePadding);
    // A tile whose sides are 12 points or less leaves no room inside the padding and draws no
    // face.
    if (box.width() <= 0 || box.height() <= 0) return;

    const bool ownIcon = icon && !icon->isNull();
    // The icon theme is searched only when the application has no icon of its own.
    QIcon theme = info && !ownIcon ? themeIcon(*info) : QIcon();
    const bool hasIcon = ownIcon || !theme.isNull();
    const double iconSide = hasIcon ? face.iconSide : face.symbolSize;
    // Both fonts are built even when a line is absent; the height of an absent line stays 0 and
    // adds nothing to the total.
    QFont nameFont = dashboardFont(face.nameSize.value_or(9), QFont::Medium);
    QFont titleFont = dashboardFont(face.titleSize.value_or(8), QFont::Normal);
    const double nameHeight = face.nameSize ? QFontMetricsF(nameFont).height() : 0;
    const double titleHeight = face.titleSize ? QFontMetricsF(titleFont).height() : 0;
    // The total height of icon plus lines centres the stack vertically. For side 100 with no info
    // and no icon, it is just the 27.2-point symbol.
    double total = iconSide;
    if (face.nameSize) total += face.spacing + nameHeight;
    if (face.titleSize) total += face.spacing + titleHeight;

    painter.save();
    // The clip keeps a large icon or a long line from drawing outside the padded box.
    painter.setClipRect(box);
    double y = box.center().y() - total / 2;
    const QRectF iconRect(box.center().x() - iconSide / 2, y, iconSide, iconSide);
    if (ownIcon) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(iconRect, *icon);
    } else if (!theme.isNull()) {
        theme.paint(&painter, iconRect.toAlignedRect());
    } else {
        SymbolIcon::drawn("macwindow", withAlpha(textColour(), 0.55)).paint(&painter, iconRect.toAlignedRect());
    }
    y += iconSide;
    auto line = [&](const std::string& text, const QFont& font, double height, const QColor& colour) {
        y += face.spacing;
        painter.setFont(font);
        painter.setPen(colour);
        const QString elided = QFontMetricsF(font).elidedText(QString::fromStdString(text), Qt::ElideRight, box.width());
        painter.drawText(QRectF(box.left(), y, box.width(), height), Qt::AlignHCenter | Qt::AlignVCenter, elided);
        y += height;
    };
    // nameSize and titleSize are only set when info is present, so info is non-null here.
    if (face.nameSize) line(info->applicationName, nameFont, nameHeight, textColour());
    if (face.titleSize) line(info->title, titleFont, titleHeight, withAlpha(textColour(), 0.55));
    painter.restore();
}

void DashboardTileView::paint(QPainter& painter, const QRectF& slot) const {
    const double w = slot.width(), h = slot.height();
    // Written as negated comparisons so that NaN sizes are rejected too.
    if (!(w > 0) || !(h > 0)) return;
    const double r = DashboardTileStyle::cornerRadius(w, h);
    // While a pick-up or release is in progress, the moving lift replaces the lift of the tile's
    // state.
    const auto lift = movingLift.value_or(DashboardTileStyle::lift(isDragged, isGrabbed));

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Scale about the tile's centre.
    painter.translate(slot.center());
    painter.scale(lift.scale, lift.scale);
    painter.translate(-slot.center());
    // The lift's opacity is multiplied into whatever opacity the caller had set.
    painter.setOpacity(painter.opacity() * std::clamp(lift.opacity, 0.0, 1.0));
    paintShadow(painter, slot, r, lift);

    const QPainterPath shape = rounded(slot, r);
    // The thin material: the window colour, slightly see-through.
    const QPalette palette = QApplication::palette();
    painter.fillPath(shape, withAlpha(palette.color(QPalette::Window).lighter(108), 0.92));

    if (image && !image->isNull()) {
        painter.save();
        painter.setClipPath(shape);
        // An opaque fill goes under the image, so a fading thumbnail blends with the window colour
        // and not with the see-through plate.
        painter.fillPath(shape, palette.color(QPalette::Window));
        // Aspect fill: the image covers the tile, centred, the overflow clipped.
        const double scale = std::max(w / image->width(), h / image->height());
        const QSizeF drawn(image->width() * scale, image->height() * scale);
        const QRectF target(slot.center().x() - drawn.width() / 2, slot.center().y() - drawn.height() / 2, drawn.width(), drawn.height());
        painter.setOpacity(painter.opacity() * std::clamp(imageOpacity, 0.0, 1.0));
        painter.drawImage(target, *image);
        painter.restore();
    }
    // During the fade the face is drawn at 1 − imageOpacity over the image, so the two cross-fade.
    // When there is no image, the face is drawn at full strength.
    if (!image || image->isNull() || imageOpacity < 1) {
        painter.save();
        if (image && !image->isNull()) painter.setOpacity(painter.opacity() * (1 - std::clamp(imageOpacity, 0.0, 1.0)));
        DashboardTileFallback{info, std::min(w, h), icon}.paint(painter, slot);
        painter.restore();
    }

    // The border lies inside the tile's edge.
    const auto border = DashboardTileStyle::border(isDropTarget, isGrabbed, isSelected);
    QColor colour = border.colour == DashboardTileStyle::BorderColour::accent   ? dashboardAccent()
                    : border.colour == DashboardTileStyle::BorderColour::orange ? dashboardOrange()
                                                                                : QColor(Qt::white);
    // A stroke is centred on its path, so the path is inset by half the width and the radius is
    // reduced to match; the whole line then stays inside the tile.
    const double half = border.width / 2;
    painter.strokePath(rounded(slot.adjusted(half, half, -half, -half), std::max(0.0, r - half)), QPen(withAlpha(colour, border.alpha), border.width));

    // The crown is drawn last, over the border, and only on the tile in slot 0.
    if (tile.slot == 0) DashboardMasterMark::paint(painter, slot);
    painter.restore();
}

}  // namespace mosaro::app
