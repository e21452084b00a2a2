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

// A line drawing turned into an area that can be filled.
QPainterPath stroked(const QPainterPath& line, double width) {
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(line);
}

QPainterPath circleLine(double radius) {
    QPainterPath circle;
    circle.addEllipse(QPointF(8, 8), radius, radius);
    return circle;
}

QPainterPath segment(QPointF from, QPointF to) {
    QPainterPath line;
    line.moveTo(from);
    line.lineTo(to);
    return line;
}

// The outline symbols of the settings and the About page, in a 16 × 16 box. Outlines are
// strokes turned into areas, united so that overlapping parts stay filled.
QPainterPath outlineDrawing(std::string_view symbol) {
    QPainterPath out;
    auto add = [&out](const QPainterPath& area) { out = out.united(area); };
    if (symbol == "slider.horizontal.3") {
        const double knobs[3] = {10.5, 5, 11.5};
        for (int i = 0; i < 3; ++i) {
            const double y = 3.5 + 4.5 * i;
            add(stroked(segment({1.5, y}, {14.5, y}), 1.3));
            QPainterPath knob;
            knob.addEllipse(QPointF(knobs[i], y), 2, 2);
            add(knob);
        }
    } else if (symbol == "paintbrush") {
        add(stroked(segment({14, 2}, {8.6, 7.4}), 2.2));
        QPainterPath tip;
        tip.moveTo(9.2, 8.8);
        tip.lineTo(7.2, 6.8);
        tip.cubicTo(4.6, 7.4, 3.6, 9.6, 3.2, 11.4);
        tip.cubicTo(3, 12.6, 2.4, 13.4, 1.5, 14);
        tip.cubicTo(4.6, 14.4, 8.6, 13.2, 9.2, 8.8);
        tip.closeSubpath();
        add(tip);
    } else if (symbol == "keyboard") {
        QPainterPath frame;
        frame.addRoundedRect(QRectF(1, 3.5, 14, 9), 1.6, 1.6);
        add(stroked(frame, 1.2));
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 5; ++column) {
                QPainterPath key;
                key.addRect(QRectF(3 + 2.2 * column, 5.4 + 2.1 * row, 1.3, 1.2));
                add(key);
            }
        QPainterPath space;
        space.addRect(QRectF(5, 9.8, 6, 1.2));
        add(space);
    } else if (symbol == "app.badge") {
        QPainterPath tile;
        tile.addRoundedRect(QRectF(1.5, 3.5, 11, 11), 2.6, 2.6);
        add(stroked(tile, 1.2));
        QPainterPath badge;
        badge.addEllipse(QPointF(12.4, 3.6), 2.6, 2.6);
        add(badge);
    } else if (symbol == "info.circle") {
        add(stroked(circleLine(6.6), 1.2));
        QPainterPath dot;
        dot.addEllipse(QPointF(8, 4.9), 1, 1);
        add(dot);
        add(stroked(segment({8, 7.3}, {8, 11.4}), 1.5));
    } else if (symbol == "checkmark.seal") {
        QPolygonF seal;
        for (int i = 0; i < 24; ++i) {
            const double angle = i * std::numbers::pi / 12;
            const double r = (i % 2 == 0) ? 7.2 : 6.2;
            seal << QPointF(8 + r * std::cos(angle), 8 + r * std::sin(angle));
        }
        seal << seal.front();
        QPainterPath outline;
        outline.addPolygon(seal);
        add(stroked(outline, 1.1));
        QPainterPath check;
        check.moveTo(5.2, 8.2);
        check.lineTo(7.2, 10.2);
        check.lineTo(10.9, 5.9);
        add(stroked(check, 1.4));
    } else if (symbol == "exclamationmark.triangle") {
        QPainterPath triangle;
        triangle.moveTo(8, 1.8);
        triangle.lineTo(14.8, 13.8);
        triangle.lineTo(1.2, 13.8);
        triangle.closeSubpath();
        add(stroked(triangle, 1.3));
        add(stroked(segment({8, 5.8}, {8, 9.4}), 1.5));
        QPainterPath dot;
        dot.addEllipse(QPointF(8, 11.7), 0.9, 0.9);
        add(dot);
    } else if (symbol == "doc.text") {
        QPainterPath page;
        page.moveTo(3, 1.5);
        page.lineTo(9.5, 1.5);
        page.lineTo(13, 5);
        page.lineTo(13, 14.5);
        page.lineTo(3, 14.5);
        page.closeSubpath();
        add(stroked(page, 1.2));
        for (const double y : {7.0, 9.3, 11.6}) add(stroked(segment({5.4, y}, {10.6, y}), 1.1));
    } else if (symbol == "folder") {
        QPainterPath folder;
        folder.moveTo(1.5, 3.5);
        folder.lineTo(6, 3.5);
        folder.lineTo(7.4, 5.2);
        folder.lineTo(14.5, 5.2);
        folder.lineTo(14.5, 13.2);
        folder.lineTo(1.5, 13.2);
        folder.closeSubpath();
        add(stroked(folder, 1.2));
        add(stroked(segment({1.5, 7}, {14.5, 7}), 1.1));
    } else if (symbol == "arrow.clockwise") {
        QPainterPath arc;
        arc.arcMoveTo(QRectF(2.3, 2.3, 11.4, 11.4), 70);
        arc.arcTo(QRectF(2.3, 2.3, 11.4, 11.4), 70, -300);
        add(stroked(arc, 1.4));
        QPainterPath head;
        head.moveTo(8.6, 0.4);
        head.lineTo(12.2, 2.9);
        head.lineTo(8.6, 5.4);
        head.closeSubpath();
        add(head);
    } else if (symbol == "nosign") {
        add(stroked(circleLine(6.2), 1.4));
        add(stroked(segment({3.6, 3.6}, {12.4, 12.4}), 1.4));
    } else if (symbol == "minus.circle" || symbol == "plus.circle" || symbol == "arrow.down.circle") {
        add(stroked(circleLine(6.6), 1.2));
        if (symbol == "arrow.down.circle") {
            add(stroked(segment({8, 4.4}, {8, 11.2}), 1.4));
            QPainterPath head;
            head.moveTo(5.2, 8.6);
            head.lineTo(8, 11.4);
            head.lineTo(10.8, 8.6);
            add(stroked(head, 1.4));
        } else {
            add(stroked(segment({4.8, 8}, {11.2, 8}), 1.4));
            if (symbol == "plus.circle") add(stroked(segment({8, 4.8}, {8, 11.2}), 1.4));
        }
    }
    out.setFillRule(Qt::WindingFill);
    return out;
}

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
    }
    if (path.isEmpty()) path = outlineDrawing(symbol);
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
    if (symbol == "slider.horizontal.3") return {"preferences-system", "configure"};
    if (symbol == "paintbrush") return {"preferences-desktop-theme", "applications-graphics"};
    if (symbol == "keyboard") return {"input-keyboard", "preferences-desktop-keyboard"};
    if (symbol == "app.badge") return {"applications-other", "application-x-executable"};
    if (symbol == "info.circle") return {"help-about", "dialog-information"};
    if (symbol == "exclamationmark.triangle") return {"dialog-warning"};
    if (symbol == "doc.text") return {"document-open", "text-x-generic"};
    if (symbol == "folder") return {"folder-open", "folder"};
    if (symbol == "arrow.clockwise") return {"view-refresh"};
    if (symbol == "minus.circle") return {"list-remove"};
    if (symbol == "plus.circle") return {"list-add"};
    if (symbol == "arrow.down.circle") return {"system-software-update"};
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
