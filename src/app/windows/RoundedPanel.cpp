/*
 * Paints a widget as a rounded rectangle. setFill stores the tint and opacity and repaints;
 * fillColour resolves them; paintEvent fills the path and adds a hairline when stroked.
 */
#include "app/windows/RoundedPanel.hpp"

#include <QPainter>
#include <QPainterPath>

namespace mosaro::app {

void RoundedPanel::setFill(std::optional<QColor> tint, double opacity) {
    tint_ = tint;
    opacity_ = opacity;
    update();
}

QColor RoundedPanel::fillColour() const {
    QColor c = tint_.value_or(palette().color(QPalette::WindowText));
    c.setAlphaF(static_cast<float>(opacity_));
    return c;
}

void RoundedPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset places the 1 px hairline on pixel centres, inside the widget's bounds.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, radius_, radius_);
    painter.fillPath(path, fillColour());
    if (stroked_) {
        QColor line = palette().color(QPalette::WindowText);
        line.setAlphaF(0.22f);
        painter.setPen(QPen(line, 1));
        painter.drawPath(path);
    }
}

}  // namespace mosaro::app
