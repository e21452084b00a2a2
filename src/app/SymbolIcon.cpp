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
#include <utility>

namespace mosaro::app {

namespace {

// A line drawn with round ends, as an area.
QPainterPath stroked(const QPainterPath& line, double width) {
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(line).simplified();
}

QPainterPath disc(double x, double y, double r) {
    QPainterPath p;
    p.addEllipse(QPointF(x, y), r, r);
    return p;
}

QPainterPath ring(double r, double width) { return disc(8, 8, r).subtracted(disc(8, 8, r - width)); }

// The symbols of the key-binding views: an area of its own fill rule each.
QPainterPath keyBindingDrawing(std::string_view symbol, bool& filledWithCheck) {
    if (symbol == "pencil") {
        QPainterPath body;
        body.addPolygon(QPolygonF({QPointF(2, 14), QPointF(2.8, 10.4), QPointF(10.6, 2.6), QPointF(13.4, 5.4),
                                   QPointF(5.6, 13.2), QPointF(2, 14)}));
        QPainterPath cap;
        cap.addPolygon(QPolygonF({QPointF(11.4, 1.8), QPointF(12.4, 0.8), QPointF(15.2, 3.6), QPointF(14.2, 4.6),
                                  QPointF(11.4, 1.8)}));
        return body.united(cap);
    }
    if (symbol == "doc.text") {
        QPainterPath page;
        page.addPolygon(QPolygonF({QPointF(2.5, 0.8), QPointF(9.8, 0.8), QPointF(13.5, 4.5), QPointF(13.5, 15.2),
                                   QPointF(2.5, 15.2), QPointF(2.5, 0.8)}));
        QPainterPath inside;
        inside.addPolygon(QPolygonF({QPointF(3.9, 2.2), QPointF(9.2, 2.2), QPointF(12.1, 5.1), QPointF(12.1, 13.8),
                                     QPointF(3.9, 13.8), QPointF(3.9, 2.2)}));
        QPainterPath out = page.subtracted(inside);
        for (const auto& [y, w] : {std::pair{6.0, 5.6}, std::pair{8.6, 5.6}, std::pair{11.2, 3.6}}) {
            QPainterPath line;
            line.addRect(5.2, y, w, 1.2);
            out = out.united(line);
        }
        return out;
    }
    if (symbol == "record.circle") return ring(7.3, 1.4).united(disc(8, 8, 3.6));
    if (symbol == "arrow.uturn.backward") {
        QPainterPath line;
        line.moveTo(4.5, 5.5);
        line.lineTo(10, 5.5);
        line.arcTo(QRectF(6.5, 5.5, 7, 7), 90, -180);
        line.lineTo(5.5, 12.5);
        QPainterPath head;
        head.addPolygon(QPolygonF({QPointF(0.8, 5.5), QPointF(5.2, 1.9), QPointF(5.2, 9.1), QPointF(0.8, 5.5)}));
        return stroked(line, 1.7).united(head);
    }
    if (symbol == "moon.zzz") {
        const QPainterPath moon = disc(6.6, 9.4, 5.6).subtracted(disc(9.6, 7.2, 4.6));
        QPainterPath z;
        z.moveTo(10.2, 1.4);
        z.lineTo(14.2, 1.4);
        z.lineTo(10.2, 5.6);
        z.lineTo(14.2, 5.6);
        return moon.united(stroked(z, 1.2));
    }
    if (symbol == "keyboard") {
        QPainterPath frame;
        frame.addRoundedRect(QRectF(0.6, 3.2, 14.8, 9.6), 1.8, 1.8);
        QPainterPath inside;
        inside.addRoundedRect(QRectF(1.9, 4.5, 12.2, 7), 0.9, 0.9);
        QPainterPath out = frame.subtracted(inside);
        for (const double y : {5.6, 7.7}) {
            for (const double x : {3.0, 5.3, 7.6, 9.9, 12.2}) {
                QPainterPath key;
                key.addRect(x - 0.1, y, 1.2, 1.2);
                out = out.united(key);
            }
        }
        QPainterPath space;
        space.addRect(4.6, 9.8, 6.8, 1.1);
        return out.united(space);
    }
    if (symbol == "questionmark.circle") {
        QPainterPath mark;
        mark.moveTo(5.9, 6.3);
        mark.arcTo(QRectF(5.9, 4.1, 4.2, 4.2), 180, -240);
        mark.lineTo(8, 9.4);
        return ring(7.3, 1.4).united(stroked(mark, 1.5)).united(disc(8, 11.7, 0.95));
    }
    if (symbol == "checkmark.circle.fill") {
        filledWithCheck = true;
        return disc(8, 8, 7.4);
    }
    return {};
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
    } else if (const QPainterPath keys = keyBindingDrawing(symbol, filledWithCheck); !keys.isEmpty()) {
        path = keys;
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
    if (symbol == "pencil") return {"document-edit", "edit-entry", "accessories-text-editor"};
    if (symbol == "doc.text") return {"text-x-generic", "document-open"};
    if (symbol == "record.circle") return {"media-record"};
    if (symbol == "arrow.uturn.backward") return {"edit-undo", "document-revert"};
    if (symbol == "keyboard") return {"input-keyboard"};
    if (symbol == "questionmark.circle") return {"help-about", "dialog-question"};
    if (symbol == "checkmark.circle.fill") return {"emblem-ok-symbolic", "emblem-default"};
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
