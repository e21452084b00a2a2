/*
 * Paints the application icon into a transparent pixmap: a rounded tile with a vertical blue
 * gradient, inset 6% of the side, and the white dwindle glyph inset another 14%. The icon bundles
 * this pixmap at seven sizes.
 */
#include "app/AppIcon.hpp"

#include <QLinearGradient>
#include <QPainter>

#include <cmath>

#include "app/StatusBarIcon.hpp"

namespace mosaro::app {

QPixmap AppIcon::pixmap(int side, qreal devicePixelRatio) {
    const double pixels = std::ceil(side * devicePixelRatio);
    // Device pixels, rounded up, with 64 when the result is not positive or reaches 4096; side 32
    // at ratio 1.5 gives 48.
    const int px = pixels > 0 && pixels < 4096 ? static_cast<int>(pixels) : 64;
    QPixmap pixmap(px, px);
    // Drawing below uses logical units of `side`.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF tile(side * 0.06, side * 0.06, side * 0.88, side * 0.88);
    QLinearGradient gradient(tile.topLeft(), tile.bottomLeft());
    gradient.setColorAt(0, QColor(0x3a, 0x8d, 0xf5));
    gradient.setColorAt(1, QColor(0x1f, 0x5f, 0xc8));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRoundedRect(tile, side * 0.2, side * 0.2);
    // Side 100: the tile spans 6..94 and the glyph 20..80.
    const QRectF glyph = tile.adjusted(side * 0.14, side * 0.14, -side * 0.14, -side * 0.14);
    StatusBarIcon::paint(painter, glyph, StatusBarIcon::Appearance::dwindle, StatusBarIcon::barSize, Qt::white);
    return pixmap;
}

QIcon AppIcon::icon() {
    QIcon icon;
    for (const int side : {16, 24, 32, 48, 64, 128, 256}) icon.addPixmap(pixmap(side));
    return icon;
}

}  // namespace mosaro::app
