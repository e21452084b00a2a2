#include "app/SymbolIcon.hpp"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

#include <cmath>
#include <numbers>
#include <optional>
#include <string>

namespace mosaro::app {

namespace {

// The drawings, in a 16 × 16 box.
QPainterPath drawing(std::string_view symbol, bool& filledWithCheck) {
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    filledWithCheck = false;
    if (symbol == "gearshape") {
        QPolygonF teeth;
        for (int i = 0; i < 32; ++i) {
            const double angle = i * std::numbers::pi / 16;
            const double r = (i % 4 < 2) ? 7.4 : 5.6;
            teeth << QPointF(8 + r * std::cos(angle), 8 + r * std::sin(angle));
        }
        path.addPolygon(teeth);
        path.closeSubpath();
        path.addEllipse(QPointF(8, 8), 2.4, 2.4);
    } else if (symbol == "book") {
        path.moveTo(8, 4);
        path.cubicTo(6, 2.6, 3.5, 2.4, 1, 3);
        path.lineTo(1, 13);
        path.cubicTo(3.5, 12.4, 6, 12.6, 8, 14);
        path.cubicTo(10, 12.6, 12.5, 12.4, 15, 13);
        path.lineTo(15, 3);
        path.cubicTo(12.5, 2.4, 10, 2.6, 8, 4);
        path.closeSubpath();
        path.moveTo(7.4, 5);
        path.lineTo(7.4, 12.6);
        path.lineTo(8.6, 12.6);
        path.lineTo(8.6, 5);
        path.closeSubpath();
    } else if (symbol == "hourglass") {
        path.addRect(3, 1, 10, 1.6);
        path.addRect(3, 13.4, 10, 1.6);
        path.moveTo(4, 2.6);
        path.lineTo(12, 2.6);
        path.lineTo(8.9, 8);
        path.lineTo(12, 13.4);
        path.lineTo(4, 13.4);
        path.lineTo(7.1, 8);
        path.closeSubpath();
    } else if (symbol == "checkmark.seal.fill") {
        QPolygonF seal;
        for (int i = 0; i < 24; ++i) {
            const double angle = i * std::numbers::pi / 12;
            const double r = (i % 2 == 0) ? 7.6 : 6.4;
            seal << QPointF(8 + r * std::cos(angle), 8 + r * std::sin(angle));
        }
        path.addPolygon(seal);
        path.closeSubpath();
        filledWithCheck = true;
    } else if (symbol == "doc.text") {
        path.addRoundedRect(QRectF(3, 1, 10, 14), 1.5, 1.5);
        path.addRect(4.3, 2.3, 7.4, 11.4);
        path.addRect(5.5, 5, 5, 1.1);
        path.addRect(5.5, 7.5, 5, 1.1);
        path.addRect(5.5, 10, 3.5, 1.1);
    } else if (symbol == "keyboard") {
        path.addRoundedRect(QRectF(0.5, 3.5, 15, 9), 1.5, 1.5);
        path.addRect(1.7, 4.7, 12.6, 6.6);
        for (double x : {3.0, 5.3, 7.6, 9.9, 12.0}) path.addRect(x, 5.8, 1.4, 1.4);
        path.addRect(4.5, 8.6, 7, 1.4);
    } else if (symbol == "arrow.clockwise") {
        // A ring open at the upper right whose upper end carries the head, pointing the way
        // the clock turns.
        QPainterPath arc;
        const QRectF ring(2.5, 3, 11, 11);
        arc.arcMoveTo(ring, 60);
        arc.arcTo(ring, 60, 300);
        QPainterPathStroker stroker;
        stroker.setWidth(1.7);
        stroker.setCapStyle(Qt::FlatCap);
        QPainterPath head;
        head.addPolygon(QPolygonF({QPointF(13.3, 5.2), QPointF(12.0, 1.5), QPointF(9.4, 6.0)}));
        head.closeSubpath();
        path = stroker.createStroke(arc).united(head);
        path.setFillRule(Qt::WindingFill);
    }
    return path;
}

class DrawnSymbolEngine final : public QIconEngine {
public:
    DrawnSymbolEngine(std::string symbol, std::optional<QColor> colour) : symbol_(std::move(symbol)), colour_(colour) {}
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        const QPalette palette = QApplication::palette();
        QColor colour = colour_.value_or(palette.color(mode == QIcon::Selected ? QPalette::HighlightedText : QPalette::WindowText));
        if (mode == QIcon::Disabled) colour = palette.color(QPalette::Disabled, QPalette::WindowText);
        bool check = false;
        const QPainterPath path = drawing(symbol_, check);
        const double side = std::min(rect.width(), rect.height());
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->translate(rect.x() + (rect.width() - side) / 2.0, rect.y() + (rect.height() - side) / 2.0);
        painter->scale(side / 16.0, side / 16.0);
        painter->setPen(Qt::NoPen);
        painter->setBrush(colour);
        painter->drawPath(path);
        if (check) {
            QPen pen(palette.color(QPalette::Base), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            painter->setPen(pen);
            painter->setBrush(Qt::NoBrush);
            painter->drawPolyline(QPolygonF({QPointF(5, 8.2), QPointF(7.2, 10.4), QPointF(11, 5.8)}));
        }
        painter->restore();
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }
    QIconEngine* clone() const override { return new DrawnSymbolEngine(symbol_, colour_); }

private:
    std::string symbol_;
    std::optional<QColor> colour_;
};

bool isDrawn(std::string_view symbol) {
    bool check = false;
    return !drawing(symbol, check).isEmpty();
}

}  // namespace

std::vector<std::string_view> SymbolIcon::themeNames(std::string_view symbol) {
    if (symbol == "gearshape") return {"preferences-system", "preferences-other"};
    if (symbol == "book") return {"help-contents", "accessories-dictionary"};
    if (symbol == "hourglass") return {"appointment-soon", "content-loading"};
    if (symbol == "checkmark.seal.fill") return {"emblem-ok", "emblem-default"};
    if (symbol == "doc.text") return {"text-x-generic", "accessories-text-editor"};
    if (symbol == "keyboard") return {"input-keyboard", "preferences-desktop-keyboard"};
    if (symbol == "arrow.clockwise") return {"view-refresh"};
    return {};
}

QIcon SymbolIcon::icon(std::string_view symbol) {
    for (const auto name : themeNames(symbol)) {
        const QString themeName = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
        if (QIcon::hasThemeIcon(themeName)) return QIcon::fromTheme(themeName);
    }
    if (!isDrawn(symbol)) return {};
    return QIcon(new DrawnSymbolEngine(std::string(symbol), std::nullopt));
}

QIcon SymbolIcon::drawn(std::string_view symbol, const QColor& colour) {
    if (!isDrawn(symbol)) return {};
    return QIcon(new DrawnSymbolEngine(std::string(symbol), colour));
}

}  // namespace mosaro::app
