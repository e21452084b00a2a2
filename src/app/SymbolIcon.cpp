/*
 * Supplies the menus' icons by symbol name. icon tries the icon-theme names that themeNames lists,
 * in order, and falls back to a vector drawing when none is present; drawn always uses the
 * drawing, in a fixed colour. Drawings live in a 16 × 16 box. anyDrawing asks a chain of per-area
 * drawing functions in turn until one returns a non-empty path. cachedDrawing keeps the result per
 * symbol in a map that is never freed; DrawnSymbolEngine and isDrawn both read from it.
 * DrawnSymbolEngine scales the path into the requested rectangle and paints it in a palette
 * colour, adding a tick for the filled-with-check symbols. icon also caches its result per theme
 * and symbol.
 */
#include "app/SymbolIcon.hpp"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QTransform>
#include <QPalette>

#include <cmath>
#include <map>
#include <numbers>
#include <optional>
#include <string>

namespace mosaro::app {

namespace {

// Declared ahead because cachedDrawing calls it before the drawing functions are defined.
QPainterPath anyDrawing(std::string_view symbol, bool& filledWithCheck);

// A drawing is made once per symbol: menus are refilled often and each union of paths is
// costly. Never destroyed, so that no icon outlives the cache it reads from.
struct Drawing {
    QPainterPath path;
    // Tells the engine to paint a tick over the filled shape.
    bool check = false;
};

// The transparent std::less<> lets a string_view be looked up without building a string. A symbol
// that no function draws is stored too, with an empty path, so isDrawn stays a single look-up on
// later calls. Returning a reference is sound because std::map never moves its elements when
// others are inserted.
const Drawing& cachedDrawing(std::string_view symbol) {
    static auto* const drawings = new std::map<std::string, Drawing, std::less<>>;
    if (auto it = drawings->find(symbol); it != drawings->end()) return it->second;
    Drawing drawing;
    drawing.path = anyDrawing(symbol, drawing.check);
    return drawings->emplace(std::string(symbol), std::move(drawing)).first->second;
}

// The drawings, in a 16 × 16 box.
QPainterPath drawing(std::string_view symbol, bool& filledWithCheck) {
    QPainterPath path;
    // With odd-even filling, a subpath inside another cuts a hole, and one inside the hole is
    // filled again. For "doc.text", the inner rectangle empties the page, and the three text bars
    // inside it come out solid.
    path.setFillRule(Qt::OddEvenFill);
    // Reset first, so a symbol handled elsewhere starts with no check.
    filledWithCheck = false;
    if (symbol == "gearshape") {
        QPolygonF teeth;
        // 32 points, 11.25° apart. i % 4 < 2 puts two points at radius 7.4, then two at 5.6, which
        // gives 8 flat-topped teeth.
        for (int i = 0; i < 32; ++i) {
            const double angle = i * std::numbers::pi / 16;
            const double r = (i % 4 < 2) ? 7.4 : 5.6;
            teeth << QPointF(8 + r * std::cos(angle), 8 + r * std::sin(angle));
        }
        path.addPolygon(teeth);
        path.closeSubpath();
        // The centre ellipse becomes the gear's hole under the odd-even rule.
        path.addEllipse(QPointF(8, 8), 2.4, 2.4);
    } else if (symbol == "book") {
        // Two pages curve from the spine at x 8 out to the edges at x 1 and x 15.
        path.moveTo(8, 4);
        path.cubicTo(6, 2.6, 3.5, 2.4, 1, 3);
        path.lineTo(1, 13);
        path.cubicTo(3.5, 12.4, 6, 12.6, 8, 14);
        path.cubicTo(10, 12.6, 12.5, 12.4, 15, 13);
        path.lineTo(15, 3);
        path.cubicTo(12.5, 2.4, 10, 2.6, 8, 4);
        path.closeSubpath();
        // The spine strip lies inside the pages' outline, so it shows as a gap.
        path.moveTo(7.4, 5);
        path.lineTo(7.4, 12.6);
        path.lineTo(8.6, 12.6);
        path.lineTo(8.6, 5);
        path.closeSubpath();
    } else if (symbol == "hourglass") {
        // Two bars cap a body that narrows to x 7.1 to 8.9 at mid-height y 8.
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
        // 24 points alternating between radius 7.6 and 6.4 give a 12-pointed seal; the flag makes
        // the engine add the tick.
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
        // The inner rectangle leaves a frame; the keys and the space bar inside it are filled
        // again.
        path.addRoundedRect(QRectF(0.5, 3.5, 15, 9), 1.5, 1.5);
        path.addRect(1.7, 4.7, 12.6, 6.6);
        for (double x : {3.0, 5.3, 7.6, 9.9, 12.0}) path.addRect(x, 5.8, 1.4, 1.4);
        path.addRect(4.5, 8.6, 7, 1.4);
    } else if (symbol == "arrow.clockwise") {
        // A ring open at the upper right whose upper end carries the head, pointing the way
        // the clock turns.
        QPainterPath arc;
        const QRectF ring(2.5, 3, 11, 11);
        // Qt counts angles counter-clockwise from three o'clock, so a 300° sweep from 60° ends at
        // 0°, leaving the upper-right gap open. The head sits near the 60° end.
        arc.arcMoveTo(ring, 60);
        arc.arcTo(ring, 60, 300);
        QPainterPathStroker stroker;
        stroker.setWidth(1.7);
        stroker.setCapStyle(Qt::FlatCap);
        QPainterPath head;
        head.addPolygon(QPolygonF({QPointF(13.3, 5.2), QPointF(12.0, 1.5), QPointF(9.4, 6.0)}));
        head.closeSubpath();
        // The assignment replaces the whole path, fill rule included, so the rule is set again
        // just after.
        path = stroker.createStroke(arc).united(head);
        path.setFillRule(Qt::WindingFill);
    }
    return path;
}

QPainterPath moreDrawings(std::string_view symbol);
QPainterPath settingsDrawings(std::string_view symbol);
QPainterPath keyBindingDrawing(std::string_view symbol, bool& filledWithCheck);
QPainterPath dashboardDrawing(std::string_view symbol);
QPainterPath menuDrawing(std::string_view symbol);
QPainterPath displayTreeDrawing(std::string_view symbol);

// The first function that returns a non-empty path decides, so a symbol name handled in two
// functions is drawn by the earlier one. Only drawing and keyBindingDrawing set the check flag. A
// symbol that none of them knows ends with an empty path.
QPainterPath anyDrawing(std::string_view symbol, bool& filledWithCheck) {
    QPainterPath path = drawing(symbol, filledWithCheck);
    if (path.isEmpty()) path = moreDrawings(symbol);
    if (path.isEmpty()) path = settingsDrawings(symbol);
    if (path.isEmpty()) path = dashboardDrawing(symbol);
    if (path.isEmpty()) path = keyBindingDrawing(symbol, filledWithCheck);
    if (path.isEmpty()) path = menuDrawing(symbol);
    return path.isEmpty() ? displayTreeDrawing(symbol) : path;
}

// Lines of the given width as a shape to fill.
QPainterPath stroked(const QPainterPath& line, double width = 1.6) {
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(line).simplified();
}

// The first point starts the line and each later one extends it; an empty list gives an empty
// path.
QPainterPath polyline(std::initializer_list<QPointF> points) {
    QPainterPath line;
    bool first = true;
    for (const QPointF& p : points) {
        if (first) line.moveTo(p);
        else line.lineTo(p);
        first = false;
    }
    return line;
}

QPainterPath roundedRect(double x, double y, double w, double h, double r) {
    QPainterPath rect;
    rect.addRoundedRect(x, y, w, h, r, r);
    return rect;
}

QPainterPath circle(double cx, double cy, double r) {
    QPainterPath c;
    c.addEllipse(QPointF(cx, cy), r, r);
    return c;
}

// The drawings of the diagnostics views, as outlines or filled shapes.
QPainterPath moreDrawings(std::string_view symbol) {
    QPainterPath path;
    if (symbol == "magnifyingglass") {
        path = stroked(circle(6.5, 6.5, 4.5)).united(stroked(polyline({{10, 10}, {14.5, 14.5}}), 2.2));
    } else if (symbol == "xmark.circle.fill") {
        // A solid disc with the two stroked diagonals cut out of it.
        path = circle(8, 8, 7).subtracted(stroked(polyline({{5.2, 5.2}, {10.8, 10.8}})).united(stroked(polyline({{10.8, 5.2}, {5.2, 10.8}}))));
    } else if (symbol == "chevron.right") {
        path = stroked(polyline({{6, 3}, {11, 8}, {6, 13}}), 2);
    } else if (symbol == "chevron.down") {
        path = stroked(polyline({{3, 6}, {8, 11}, {13, 6}}), 2);
    } else if (symbol == "person.fill") {
        path = circle(8, 4.8, 3.2);
        QPainterPath body;
        body.moveTo(1.8, 15);
        body.cubicTo(1.8, 10, 4.5, 9, 8, 9);
        body.cubicTo(11.5, 9, 14.2, 10, 14.2, 15);
        body.closeSubpath();
        path = path.united(body);
    } else if (symbol == "clock.arrow.circlepath") {
        QPainterPath arc;
        arc.arcMoveTo(1.5, 1.5, 13, 13, 200);
        arc.arcTo(1.5, 1.5, 13, 13, 200, -330);
        path = stroked(arc).united(stroked(polyline({{8, 4.5}, {8, 8}, {10.5, 9.5}})));
        path = path.united(stroked(polyline({{0.8, 6.2}, {2, 9}, {4.6, 7.6}})));
    } else if (symbol == "exclamationmark.triangle.fill") {
        QPainterPath triangle;
        triangle.moveTo(8, 1);
        triangle.lineTo(15.5, 14.5);
        triangle.lineTo(0.5, 14.5);
        triangle.closeSubpath();
        // The exclamation bar and its dot are cut out of the solid triangle.
        path = triangle.subtracted(stroked(polyline({{8, 5.5}, {8, 9.5}}), 1.8)).subtracted(circle(8, 12.2, 1));
    } else if (symbol == "doc.on.clipboard") {
        path = stroked(roundedRect(2.5, 2.5, 11, 12.5, 1.5), 1.4).united(roundedRect(5, 1, 6, 3, 1));
    } else if (symbol == "trash") {
        path = stroked(polyline({{3.5, 4.5}, {4.5, 15}, {11.5, 15}, {12.5, 4.5}}), 1.4)
                   .united(stroked(polyline({{1.5, 3.5}, {14.5, 3.5}}), 1.4))
                   .united(stroked(polyline({{6, 3}, {6.5, 1.5}, {9.5, 1.5}, {10, 3}}), 1.2));
    } else if (symbol == "cpu") {
        path = stroked(roundedRect(3, 3, 10, 10, 1.5), 1.4).united(roundedRect(5.5, 5.5, 5, 5, 1));
        // Three pins on each side, at 5.5, 8 and 10.5, each 2.2 long, reaching from the box's edge
        // outward.
        for (double p : {5.5, 8.0, 10.5}) {
            path = path.united(stroked(polyline({{p, 0.8}, {p, 3}}), 1.2)).united(stroked(polyline({{p, 13}, {p, 15.2}}), 1.2));
            path = path.united(stroked(polyline({{0.8, p}, {3, p}}), 1.2)).united(stroked(polyline({{13, p}, {15.2, p}}), 1.2));
        }
    } else if (symbol == "display" || symbol == "display.2") {
        // The single display is a 13 × 9.5 frame; display.2 shrinks it to 10 × 7.5, lower down,
        // and adds the edge of a second screen behind it at the upper right.
        const bool two = symbol == "display.2";
        path = stroked(roundedRect(1.5, two ? 4 : 2, two ? 10 : 13, two ? 7.5 : 9.5, 1.2), 1.4)
                   .united(stroked(polyline({{two ? 4.5 : 5, 14}, {two ? 8.5 : 11, 14}}), 1.4));
        if (two) path = path.united(stroked(polyline({{4.5, 1.5}, {14.5, 1.5}, {14.5, 9}}), 1.4));
    } else if (symbol == "macwindow") {
        path = stroked(roundedRect(1.5, 2.5, 13, 11, 1.5), 1.4).united(roundedRect(1.5, 2.5, 13, 3.2, 1.5));
    } else if (symbol == "square.stack.3d.up") {
        path = stroked(polyline({{8, 1.5}, {14.5, 4.5}, {8, 7.5}, {1.5, 4.5}, {8, 1.5}}), 1.4)
                   .united(stroked(polyline({{1.5, 8}, {8, 11}, {14.5, 8}}), 1.4))
                   .united(stroked(polyline({{1.5, 11.5}, {8, 14.5}, {14.5, 11.5}}), 1.4));
    } else if (symbol == "square.slash") {
        path = stroked(roundedRect(2, 2, 12, 12, 2), 1.4).united(stroked(polyline({{3, 13}, {13, 3}}), 1.4));
    } else if (symbol == "app.badge") {
        path = stroked(roundedRect(1.5, 3.5, 11, 11, 2.5), 1.4).united(circle(12.5, 3.5, 2.6));
    } else if (symbol == "lock.shield") {
        QPainterPath shield;
        shield.moveTo(8, 1);
        shield.lineTo(14, 3.2);
        shield.cubicTo(14, 10, 11, 13.5, 8, 15);
        shield.cubicTo(5, 13.5, 2, 10, 2, 3.2);
        shield.closeSubpath();
        path = stroked(shield, 1.4).united(roundedRect(5.8, 7.2, 4.4, 3.6, 0.8));
        QPainterPath shackle;
        shackle.arcMoveTo(6.4, 4.6, 3.2, 4.4, 0);
        shackle.arcTo(6.4, 4.6, 3.2, 4.4, 0, 180);
        path = path.united(stroked(shackle, 1.1));
    } else if (symbol == "slider.horizontal.3") {
        for (auto [y, x] : {std::pair{3.5, 5.0}, {8.0, 10.5}, {12.5, 7.0}})
            path = path.united(stroked(polyline({{1.5, y}, {14.5, y}}), 1.3)).united(circle(x, y, 2));
    } else if (symbol == "gauge.with.dots.needle.bottom.50percent") {
        QPainterPath arc;
        arc.arcMoveTo(1.5, 2, 13, 13, 200);
        arc.arcTo(1.5, 2, 13, 13, 200, -220);
        path = stroked(arc, 1.4).united(stroked(polyline({{8, 8.5}, {11, 5.5}}), 1.6)).united(circle(8, 8.5, 1.6));
    } else if (symbol == "gearshape.2") {
        // The gear is reused through a scratch flag. In a QTransform the last call applies to
        // points first, so the small gear's centre (8, 8) maps to (12.6, 3.6) and its tooth radius
        // 7.4 becomes about 3.3. The big gear's centre maps to (5.76, 7.76).
        bool check = false;
        QPainterPath gear = drawing("gearshape", check);
        QTransform big;
        big.translate(0, 2);
        big.scale(0.72, 0.72);
        QTransform small;
        small.translate(9, 0);
        small.scale(0.45, 0.45);
        path = big.map(gear);
        path.addPath(small.map(gear));
    } else if (symbol == "plus.rectangle.on.rectangle" || symbol == "xmark.rectangle" || symbol == "rectangle.3.group" ||
               symbol == "square.grid.3x2") {
        // All four symbols share the frame. Both rectangle.3.group and square.grid.3x2 get the
        // same dividers: one full vertical line and a half-width horizontal one on the right.
        path = stroked(roundedRect(1.5, 3, 13, 10, 1.5), 1.4);
        if (symbol == "plus.rectangle.on.rectangle")
            path = path.united(stroked(polyline({{8, 5.5}, {8, 10.5}}), 1.4)).united(stroked(polyline({{5.5, 8}, {10.5, 8}}), 1.4));
        else if (symbol == "xmark.rectangle")
            path = path.united(stroked(polyline({{6, 6}, {10, 10}}), 1.4)).united(stroked(polyline({{10, 6}, {6, 10}}), 1.4));
        else
            path = path.united(stroked(polyline({{8, 3}, {8, 13}}), 1.2)).united(stroked(polyline({{8, 8}, {14.5, 8}}), 1.2));
    } else if (symbol == "tray.and.arrow.down" || symbol == "tray.and.arrow.up") {
        const bool down = symbol == "tray.and.arrow.down";
        path = stroked(polyline({{1.5, 9.5}, {1.5, 14.5}, {14.5, 14.5}, {14.5, 9.5}}), 1.4)
                   .united(stroked(polyline({{8, 1.5}, {8, 10.5}}), 1.4))
                   .united(stroked(down ? polyline({{5, 7.5}, {8, 10.5}, {11, 7.5}}) : polyline({{5, 4.5}, {8, 1.5}, {11, 4.5}}), 1.4));
    } else if (symbol == "crown") {
        // The crown's outline is closed and filled, not stroked; the base bar is added below it.
        path = polyline({{1.5, 4}, {5, 8}, {8, 2.5}, {11, 8}, {14.5, 4}, {13, 12}, {3, 12}});
        path.closeSubpath();
        path.addRect(3, 13, 10, 1.6);
    } else if (symbol == "scope") {
        path = stroked(circle(8, 8, 5.5), 1.4).united(circle(8, 8, 1.8));
        for (auto [a, b] : {std::pair{QPointF(8, 0.8), QPointF(8, 3.5)}, {QPointF(8, 12.5), QPointF(8, 15.2)},
                            {QPointF(0.8, 8), QPointF(3.5, 8)}, {QPointF(12.5, 8), QPointF(15.2, 8)}})
            path = path.united(stroked(polyline({a, b}), 1.4));
    } else if (symbol == "arrow.up.to.line") {
        path = stroked(polyline({{2, 2}, {14, 2}}), 1.6)
                   .united(stroked(polyline({{8, 5}, {8, 15}}), 1.6))
                   .united(stroked(polyline({{4.5, 8.5}, {8, 5}, {11.5, 8.5}}), 1.6));
    } else if (symbol == "power") {
        QPainterPath arc;
        arc.arcMoveTo(2, 2.5, 12, 12, 60);
        arc.arcTo(2, 2.5, 12, 12, 60, 300);
        path = stroked(arc, 1.6).united(stroked(polyline({{8, 1}, {8, 7.5}}), 1.6));
    } else if (symbol == "command") {
        QPainterPath knot;
        // Four rings joined by a square, all outlined by the stroke.
        for (auto [cx, cy] : {std::pair{4.0, 4.0}, {12.0, 4.0}, {4.0, 12.0}, {12.0, 12.0}}) knot.addEllipse(QPointF(cx, cy), 2.3, 2.3);
        knot.addRect(4, 4, 8, 8);
        path = stroked(knot, 1.3);
    }
    return path;
}

// The drawings of the settings and the About page, as outlines.
QPainterPath settingsDrawings(std::string_view symbol) {
    QPainterPath path;
    if (symbol == "paintbrush") {
        QPainterPath tip;
        tip.moveTo(9.2, 8.8);
        tip.lineTo(7.2, 6.8);
        tip.cubicTo(4.6, 7.4, 3.6, 9.6, 3.2, 11.4);
        tip.cubicTo(3, 12.6, 2.4, 13.4, 1.5, 14);
        tip.cubicTo(4.6, 14.4, 8.6, 13.2, 9.2, 8.8);
        tip.closeSubpath();
        path = stroked(polyline({{14, 2}, {8.6, 7.4}}), 2.2).united(tip);
    } else if (symbol == "info.circle") {
        path = stroked(circle(8, 8, 6.6), 1.2).united(circle(8, 4.9, 1)).united(stroked(polyline({{8, 7.3}, {8, 11.4}}), 1.5));
    } else if (symbol == "checkmark.seal") {
        QPolygonF seal;
        for (int i = 0; i <= 24; ++i) {
            const double angle = i * std::numbers::pi / 12;
            const double r = (i % 2 == 0) ? 7.2 : 6.2;
            seal << QPointF(8 + r * std::cos(angle), 8 + r * std::sin(angle));
        }
        QPainterPath outline;
        outline.addPolygon(seal);
        path = stroked(outline, 1.1).united(stroked(polyline({{5.2, 8.2}, {7.2, 10.2}, {10.9, 5.9}}), 1.4));
    } else if (symbol == "exclamationmark.triangle") {
        QPainterPath triangle = polyline({{8, 1.8}, {14.8, 13.8}, {1.2, 13.8}});
        triangle.closeSubpath();
        path = stroked(triangle, 1.3).united(stroked(polyline({{8, 5.8}, {8, 9.4}}), 1.5)).united(circle(8, 11.7, 0.9));
    } else if (symbol == "folder") {
        QPainterPath folder = polyline({{1.5, 3.5}, {6, 3.5}, {7.4, 5.2}, {14.5, 5.2}, {14.5, 13.2}, {1.5, 13.2}});
        folder.closeSubpath();
        path = stroked(folder, 1.2).united(stroked(polyline({{1.5, 7}, {14.5, 7}}), 1.1));
    } else if (symbol == "nosign") {
        path = stroked(circle(8, 8, 6.2), 1.4).united(stroked(polyline({{3.6, 3.6}, {12.4, 12.4}}), 1.4));
    } else if (symbol == "minus.circle" || symbol == "plus.circle") {
        path = stroked(circle(8, 8, 6.6), 1.2).united(stroked(polyline({{4.8, 8}, {11.2, 8}}), 1.4));
        if (symbol == "plus.circle") path = path.united(stroked(polyline({{8, 4.8}, {8, 11.2}}), 1.4));
    } else if (symbol == "arrow.down.circle") {
        path = stroked(circle(8, 8, 6.6), 1.2)
                   .united(stroked(polyline({{8, 4.4}, {8, 11.2}}), 1.4))
                   .united(stroked(polyline({{5.2, 8.6}, {8, 11.4}, {10.8, 8.6}}), 1.4));
    }
    // Every path from this function fills by winding, including the empty one for an unknown
    // symbol.
    path.setFillRule(Qt::WindingFill);
    return path;
}

// The drawings of the key-binding views.
QPainterPath keyBindingDrawing(std::string_view symbol, bool& filledWithCheck) {
    QPainterPath path;
    if (symbol == "pencil") {
        QPainterPath body;
        body.addPolygon(QPolygonF({QPointF(2, 14), QPointF(2.8, 10.4), QPointF(10.6, 2.6), QPointF(13.4, 5.4),
                                   QPointF(5.6, 13.2), QPointF(2, 14)}));
        QPainterPath cap;
        cap.addPolygon(QPolygonF({QPointF(11.4, 1.8), QPointF(12.4, 0.8), QPointF(15.2, 3.6), QPointF(14.2, 4.6),
                                  QPointF(11.4, 1.8)}));
        path = body.united(cap);
    } else if (symbol == "record.circle") {
        // A ring made by subtracting the inner circle from the outer one, with a solid dot in the
        // centre.
        path = circle(8, 8, 7.3).subtracted(circle(8, 8, 5.9)).united(circle(8, 8, 3.6));
    } else if (symbol == "arrow.uturn.backward") {
        QPainterPath line;
        line.moveTo(4.5, 5.5);
        line.lineTo(10, 5.5);
        line.arcTo(QRectF(6.5, 5.5, 7, 7), 90, -180);
        line.lineTo(5.5, 12.5);
        QPainterPath head;
        head.addPolygon(QPolygonF({QPointF(0.8, 5.5), QPointF(5.2, 1.9), QPointF(5.2, 9.1), QPointF(0.8, 5.5)}));
        path = stroked(line, 1.7).united(head);
    } else if (symbol == "moon.zzz") {
        // The crescent is a disc minus an offset disc; the Z is a stroked zigzag at the upper
        // right.
        path = circle(6.6, 9.4, 5.6).subtracted(circle(9.6, 7.2, 4.6)).united(stroked(polyline({{10.2, 1.4}, {14.2, 1.4}, {10.2, 5.6}, {14.2, 5.6}}), 1.2));
    } else if (symbol == "questionmark.circle") {
        QPainterPath mark;
        mark.moveTo(5.9, 6.3);
        mark.arcTo(QRectF(5.9, 4.1, 4.2, 4.2), 180, -240);
        mark.lineTo(8, 9.4);
        path = circle(8, 8, 7.3).subtracted(circle(8, 8, 5.9)).united(stroked(mark, 1.5)).united(circle(8, 11.7, 0.95));
    } else if (symbol == "checkmark.circle.fill") {
        // A plain disc; the engine paints the tick on it.
        filledWithCheck = true;
        path = circle(8, 8, 7.4);
    }
    return path;
}

// The drawings of the dashboard.
QPainterPath dashboardDrawing(std::string_view symbol) {
    QPainterPath path;
    if (symbol == "arrow.left" || symbol == "arrow.right") {
        const bool left = symbol == "arrow.left";
        // For "arrow.left", the shaft runs from 2 to 14.5 and the head's arms run from (7.5, 2.5)
        // and (7.5, 13.5) to the tip at (2, 8); "arrow.right" mirrors this.
        const double tip = left ? 2 : 14, back = left ? 7.5 : 8.5, tail = left ? 14.5 : 1.5;
        path = stroked(polyline({{tip, 8}, {tail, 8}}), 1.9).united(stroked(polyline({{back, 2.5}, {tip, 8}, {back, 13.5}}), 1.9));
    } else if (symbol == "crown.fill") {
        path = polyline({{1, 4}, {4.8, 7.6}, {8, 1.8}, {11.2, 7.6}, {15, 4}, {13.4, 12.4}, {2.6, 12.4}});
        path.closeSubpath();
        path.addRoundedRect(2.6, 13.2, 10.8, 1.8, 0.6, 0.6);
    } else if (symbol == "photo.on.rectangle.angled") {
        QPainterPath back = stroked(polyline({{3.5, 3.2}, {13.2, 1.5}, {15, 11.2}}), 1.2);
        path = stroked(roundedRect(1, 4.5, 11.5, 10, 1.5), 1.2).united(back);
        QPainterPath hills = polyline({{2, 13.5}, {5.5, 9.5}, {8, 12}, {9.5, 10.5}, {11.5, 13.5}});
        hills.closeSubpath();
        path = path.united(hills).united(circle(9, 7.6, 1.1));
    }
    return path;
}

// The drawings of the tray menu.
QPainterPath menuDrawing(std::string_view symbol) {
    QPainterPath path;
    if (symbol == "square.grid.2x2") {
        for (auto [x, y] : {std::pair{1.5, 1.5}, {9.0, 1.5}, {1.5, 9.0}, {9.0, 9.0}}) path = path.united(stroked(roundedRect(x, y, 5.5, 5.5, 1.2), 1.3));
    } else if (symbol == "square.on.square") {
        path = stroked(roundedRect(5, 5, 9.5, 9.5, 1.5), 1.3).united(stroked(polyline({{2, 11}, {1.5, 11}, {1.5, 1.5}, {11, 1.5}, {11, 2}}), 1.3));
    } else if (symbol == "checkmark") {
        path = stroked(polyline({{2.5, 8.5}, {6.3, 12.3}, {13.5, 3.8}}), 2);
    } else if (symbol == "stethoscope") {
        QPainterPath tube;
        tube.moveTo(3, 1.5);
        tube.lineTo(3, 6);
        tube.cubicTo(3, 9.5, 8, 9.5, 8, 6);
        tube.lineTo(8, 1.5);
        QPainterPath hose;
        hose.moveTo(5.5, 8.6);
        hose.cubicTo(5.5, 14.5, 12.5, 15, 12.5, 9.5);
        path = stroked(tube, 1.3).united(stroked(hose, 1.3)).united(stroked(circle(12.5, 7.6, 1.9), 1.3));
    } else if (symbol == "checkmark.shield") {
        QPainterPath shield;
        shield.moveTo(8, 1);
        shield.lineTo(14, 3.2);
        shield.cubicTo(14, 10, 11, 13.5, 8, 15);
        shield.cubicTo(5, 13.5, 2, 10, 2, 3.2);
        shield.closeSubpath();
        path = stroked(shield, 1.3).united(stroked(polyline({{5.2, 8}, {7.3, 10.1}, {10.9, 5.8}}), 1.5));
    }
    return path;
}

// The drawings of the groups of the diagnostics' display tree.
QPainterPath displayTreeDrawing(std::string_view symbol) {
    QPainterPath path;
    if (symbol == "tag") {
        QPainterPath tag = polyline({{1.8, 2.8}, {1.8, 8.2}, {8.4, 14.8}, {14.6, 8.6}, {8, 2}, {2.6, 2}});
        tag.closeSubpath();
        path = stroked(tag, 1.3).united(circle(5.2, 5.4, 1.3));
    } else if (symbol == "ruler") {
        path = stroked(roundedRect(1.2, 5, 13.6, 6, 1), 1.3);
        // Ticks at 6.5 and 11.5 reach down to 8.5; the others stop at 7.2. The exact comparison
        // holds because both sides come from the same literals.
        for (double x : {4.0, 6.5, 9.0, 11.5}) path = path.united(stroked(polyline({{x, 5}, {x, x == 6.5 || x == 11.5 ? 8.5 : 7.2}}), 1.1));
    } else if (symbol == "aspectratio") {
        path = stroked(roundedRect(1.5, 3, 13, 10, 1.5), 1.3)
                   .united(stroked(polyline({{4.3, 8.3}, {4.3, 5.8}, {6.8, 5.8}}), 1.3))
                   .united(stroked(polyline({{11.7, 7.7}, {11.7, 10.2}, {9.2, 10.2}}), 1.3));
    } else if (symbol == "paintpalette") {
        QPainterPath palette;
        palette.moveTo(8, 1.6);
        palette.cubicTo(12.2, 1.6, 14.8, 4.4, 14.8, 7.6);
        palette.cubicTo(14.8, 10.4, 12.4, 10.8, 10.9, 10.6);
        palette.cubicTo(9.3, 10.4, 8.8, 11.9, 9.6, 12.9);
        palette.cubicTo(10.4, 13.9, 9.6, 14.6, 8, 14.6);
        palette.cubicTo(4.2, 14.6, 1.2, 11.6, 1.2, 8);
        palette.cubicTo(1.2, 4.4, 4, 1.6, 8, 1.6);
        path = stroked(palette, 1.3);
        for (auto [x, y] : {std::pair{4.6, 8.6}, {5.2, 5.2}, {8.4, 4.2}, {11.4, 6.0}}) path = path.united(circle(x, y, 1.1));
    } else if (symbol == "rectangle.split.2x2") {
        path = stroked(roundedRect(1.5, 2.5, 13, 11, 1.5), 1.3)
                   .united(stroked(polyline({{8, 2.5}, {8, 13.5}}), 1.2))
                   .united(stroked(polyline({{1.5, 8}, {14.5, 8}}), 1.2));
    } else if (symbol == "list.bullet.rectangle") {
        path = stroked(roundedRect(1.5, 2.5, 13, 11, 1.5), 1.3);
        for (double y : {5.5, 8.0, 10.5}) {
            path = path.united(circle(4.6, y, 0.9)).united(stroked(polyline({{6.6, y}, {12, y}}), 1.1));
        }
    }
    return path;
}

// Paints a cached drawing into any rectangle; icons made by icon have no fixed colour, so they
// follow the palette when painted.
class DrawnSymbolEngine final : public QIconEngine {
public:
    DrawnSymbolEngine(std::string symbol, std::optional<QColor> colour) : symbol_(std::move(symbol)), colour_(colour) {}
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        const QPalette palette = QApplication::palette();
        // Selected icons use the highlighted-text colour, others the window-text colour, unless a
        // colour was fixed. A disabled icon always takes the disabled text colour, even over a
        // fixed colour.
        QColor colour = colour_.value_or(palette.color(mode == QIcon::Selected ? QPalette::HighlightedText : QPalette::WindowText));
        if (mode == QIcon::Disabled) colour = palette.color(QPalette::Disabled, QPalette::WindowText);
        const Drawing& drawing = cachedDrawing(symbol_);
        const QPainterPath& path = drawing.path;
        const bool check = drawing.check;
        // Scales the 16 × 16 box into the largest centred square. Example: a 32 × 20 rectangle
        // gives side 20, an offset of (6, 0) and a scale of 1.25.
        const double side = std::min(rect.width(), rect.height());
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->translate(rect.x() + (rect.width() - side) / 2.0, rect.y() + (rect.height() - side) / 2.0);
        painter->scale(side / 16.0, side / 16.0);
        painter->setPen(Qt::NoPen);
        painter->setBrush(colour);
        painter->drawPath(path);
        if (check) {
            // The tick is drawn in the Base colour so that it stands out from the shape filled in
            // the text colour.
            QPen pen(palette.color(QPalette::Base), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            painter->setPen(pen);
            painter->setBrush(Qt::NoBrush);
            painter->drawPolyline(QPolygonF({QPointF(5, 8.2), QPointF(7.2, 10.4), QPointF(11, 5.8)}));
        }
        painter->restore();
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pixmap(size);
        // Filling with transparency first keeps the area outside the shape clear.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }
    // The copy shares nothing with the original but the drawing cache.
    QIconEngine* clone() const override { return new DrawnSymbolEngine(symbol_, colour_); }

private:
    std::string symbol_;
    std::optional<QColor> colour_;
};

// Fills the cache as a side effect, so the engine later finds the drawing ready.
bool isDrawn(std::string_view symbol) { return !cachedDrawing(symbol).path.isEmpty(); }

}  // namespace

// Candidate names in order of preference; the first one present in the current theme is used. An
// empty list means the symbol has only its drawing.
std::vector<std::string_view> SymbolIcon::themeNames(std::string_view symbol) {
    if (symbol == "gearshape") return {"preferences-system", "preferences-other"};
    if (symbol == "book") return {"help-contents", "accessories-dictionary"};
    if (symbol == "hourglass") return {"appointment-soon", "content-loading"};
    if (symbol == "checkmark.seal.fill") return {"emblem-ok", "emblem-default"};
    if (symbol == "doc.text") return {"text-x-generic", "accessories-text-editor"};
    if (symbol == "keyboard") return {"input-keyboard", "preferences-desktop-keyboard"};
    if (symbol == "arrow.clockwise") return {"view-refresh"};
    if (symbol == "doc.on.clipboard") return {"edit-copy"};
    if (symbol == "trash") return {"user-trash", "edit-delete"};
    if (symbol == "slider.horizontal.3") return {"preferences-system", "configure"};
    if (symbol == "paintbrush") return {"preferences-desktop-theme", "applications-graphics"};
    if (symbol == "app.badge") return {"applications-other", "application-x-executable"};
    if (symbol == "info.circle") return {"help-about", "dialog-information"};
    if (symbol == "exclamationmark.triangle") return {"dialog-warning"};
    if (symbol == "folder") return {"folder-open", "folder"};
    if (symbol == "minus.circle") return {"list-remove"};
    if (symbol == "plus.circle") return {"list-add"};
    if (symbol == "arrow.down.circle") return {"system-software-update"};
    if (symbol == "pencil") return {"document-edit", "edit-entry"};
    if (symbol == "record.circle") return {"media-record"};
    if (symbol == "arrow.uturn.backward") return {"edit-undo", "document-revert"};
    if (symbol == "questionmark.circle") return {"help-about", "dialog-question"};
    if (symbol == "checkmark.circle.fill") return {"emblem-default"};
    if (symbol == "arrow.left") return {"go-previous"};
    if (symbol == "arrow.right") return {"go-next"};
    if (symbol == "photo.on.rectangle.angled") return {"image-x-generic"};
    if (symbol == "power") return {"application-exit", "system-shutdown"};
    return {};
}

QIcon SymbolIcon::icon(std::string_view symbol) {
    // One look-up in the icon theme per symbol and theme: each asks the file system.
    static auto* const icons = new std::map<std::string, QIcon, std::less<>>;
    // Example key: the theme's name, a newline, then "folder". Switching the icon theme therefore
    // leads to fresh look-ups rather than stale icons.
    std::string key = QIcon::themeName().toStdString();
    key += '\n';
    key += symbol;
    if (auto it = icons->find(key); it != icons->end()) return it->second;
    QIcon icon;
    for (const auto name : themeNames(symbol)) {
        const QString themeName = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
        if (QIcon::hasThemeIcon(themeName)) {
            icon = QIcon::fromTheme(themeName);
            break;
        }
    }
    // A drawn fallback has no fixed colour. When there is neither a theme icon nor a drawing, the
    // null icon is cached and returned on every later call.
    if (icon.isNull() && isDrawn(symbol)) icon = QIcon(new DrawnSymbolEngine(std::string(symbol), std::nullopt));
    icons->emplace(std::move(key), icon);
    return icon;
}

// Skips the theme entirely and is not cached: each call makes a new engine with the given colour;
// a symbol without a drawing gives a null icon.
QIcon SymbolIcon::drawn(std::string_view symbol, const QColor& colour) {
    if (!isDrawn(symbol)) return {};
    return QIcon(new DrawnSymbolEngine(std::string(symbol), colour));
}

}  // namespace mosaro::app
