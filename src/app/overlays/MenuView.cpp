/*
 * Draws a popup menu as a custom widget. measure() lays out the header, rows, dividers and hint of
 * a MenuContent, and painting, hit testing and accessibility all call it again, so what is drawn
 * and what is clicked always agree. menuSymbolPath() draws named symbols as vector outlines on a
 * 16×16 grid; painting falls back to SymbolIcon for names it does not know. Its shared state is
 * content_, hovered_ and pressed_: setContent() clears hover and press when the rows change, and a
 * release counts only over the row that took the press. The constructor installs an accessibility
 * factory once, which wraps the view in an interface that creates a row child per index, and an
 * end child per row, as they are asked for.
 */
#include "app/overlays/MenuView.hpp"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QPointer>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPathStroker>
#include <QPalette>
#include <algorithm>
#include <cmath>
#include <map>

#include "app/SymbolIcon.hpp"
#include "app/keys/TextStyle.hpp"

namespace mosaro::app {

namespace {
// The menus' measures, in points.
constexpr double headerTop = 8, headerBottom = 4, headerSide = 10, headerLineGap = 1;
constexpr double columnSpacing = 2;
constexpr double dividerPadding = 2, dividerThickness = 1;
constexpr double rowOuterSide = 5, rowInnerSide = 10, rowInnerVertical = 5;
// Reserved for the checkmark only in the master-menu look, whether or not the row is checked, so
// that titles line up.
constexpr double checkColumn = 14;
constexpr double symbolSize = 14, symbolGap = 6;
// The least gap kept between a row's title and its trailing part; measure() adds it to the ideal
// width and paintEvent() takes it from the title's room.
constexpr double minimumSpacer = 16;
constexpr double chevronLeading = 6, chevronWidth = 7;
constexpr double hintTop = 2, hintSide = 10;
constexpr double bottomPadding = 6;
constexpr double plateRadius = 10, rowRadius = 5, outlineWidth = 0.5;

// Keeps the application font's family and sets only size and weight, so the menus follow the
// system font; the pixel size is truncated to a whole number.
QFont sized(double pixels, QFont::Weight weight = QFont::Normal) {
    QFont font = QApplication::font();
    font.setPixelSize(static_cast<int>(pixels));
    font.setWeight(weight);
    return font;
}

QColor withAlpha(QColor colour, double alpha) {
    // The clamp keeps any product of alphas within Qt's range; for example titleColour() passes
    // 0.62 × 0.55 ≈ 0.34.
    colour.setAlphaF(static_cast<float>(std::clamp(alpha, 0.0, 1.0)));
    return colour;
}

QColor textColour() { return QApplication::palette().color(QPalette::WindowText); }
// These three are the window text colour at falling opacity, so they follow a light or dark
// palette without colours of their own.
QColor secondary() { return withAlpha(textColour(), 0.62); }
QColor tertiary() { return withAlpha(textColour(), 0.42); }
QColor separator() { return withAlpha(textColour(), 0.22); }
QColor accent() { return QApplication::palette().color(QPalette::Highlight); }
// A fixed colour, the same in every palette.
QColor destructiveRed() { return QColor(224, 49, 43); }

QString qs(const std::string& text) { return QString::fromStdString(text); }

// ------------------------------------------------------------------------------ symbols
QPainterPath strokedPath(const QPainterPath& line, double width = 1.3) {
    // Turns a centre line into the filled outline of a stroke, so that every symbol, strokes and
    // solid shapes alike, is painted with a single fillPath().
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(line);
}

// Each inner list is one polyline: moveTo starts a new subpath, so {{a, b}, {c, d}} gives two
// separate segments rather than a joined line a–b–c–d.
QPainterPath lines(std::initializer_list<std::initializer_list<QPointF>> strokes, double width = 1.4) {
    QPainterPath path;
    for (const auto& stroke : strokes) {
        bool first = true;
        for (const auto& p : stroke) {
            if (first) path.moveTo(p);
            else path.lineTo(p);
            first = false;
        }
    }
    return strokedPath(path, width);
}

QPainterPath rect(double x, double y, double w, double h, double r = 0) {
    QPainterPath path;
    if (r > 0) path.addRoundedRect(x, y, w, h, r, r);
    else path.addRect(x, y, w, h);
    return path;
}

// A window outline with a filled part given in fractions of its inside.
QPainterPath windowWith(double fx, double fy, double fw, double fh, bool inset) {
    // The window outline in the 16×16 symbol grid that drawSymbol scales to the size drawn.
    const QRectF frame(1.5, 3, 13, 10);
    QPainterPath path = strokedPath(rect(frame.x(), frame.y(), frame.width(), frame.height(), 2), 1.2);
    // Inset symbols keep a clear margin between the outline and the filled part; otherwise the
    // fill nearly touches the frame.
    const double pad = inset ? 2.2 : 0.6;
    QRectF inner = frame.adjusted(pad, pad, -pad, -pad);
    // Example: "rectangle.lefthalf" without inset gives an inner box of (2.1, 3.6, 11.8 × 8.8) and
    // a filled part at x 2.1, 5.9 wide and the full 8.8 high.
    path.addPath(rect(inner.x() + fx * inner.width(), inner.y() + fy * inner.height(), fw * inner.width(), fh * inner.height(), 0.8));
    return path;
}

}  // namespace

// The tests run in order and mostly by substring, so the first match wins:
// "rectangle.lefthalf.inset.filled" is taken by the lefthalf test, and the exact
// "rectangle.inset.filled" is reached only when no earlier part matches. Only the halves follow
// the "inset" word; quarters, thirds and the centre are always drawn inset. An unknown name gives
// an empty path, which makes paintEvent() use SymbolIcon instead.
QPainterPath menuSymbolPath(std::string_view s) {
    const bool inset = s.find("inset") != std::string_view::npos;
    if (s.starts_with("rectangle.")) {
        if (s.find("lefthalf") != s.npos) return windowWith(0, 0, 0.5, 1, inset);
        if (s.find("righthalf") != s.npos) return windowWith(0.5, 0, 0.5, 1, inset);
        if (s.find("tophalf") != s.npos) return windowWith(0, 0, 1, 0.5, inset);
        if (s.find("bottomhalf") != s.npos) return windowWith(0, 0.5, 1, 0.5, inset);
        if (s.find("topleft") != s.npos) return windowWith(0, 0, 0.5, 0.5, true);
        if (s.find("topright") != s.npos) return windowWith(0.5, 0, 0.5, 0.5, true);
        if (s.find("bottomleft") != s.npos) return windowWith(0, 0.5, 0.5, 0.5, true);
        if (s.find("bottomright") != s.npos) return windowWith(0.5, 0.5, 0.5, 0.5, true);
        if (s.find("leftthird") != s.npos) return windowWith(0, 0, 1.0 / 3, 1, true);
        if (s.find("rightthird") != s.npos) return windowWith(2.0 / 3, 0, 1.0 / 3, 1, true);
        if (s.find("center") != s.npos) return windowWith(0.25, 0.15, 0.5, 0.7, true);
        if (s == "rectangle.inset.filled") return windowWith(0, 0, 1, 1, true);
        // A prefix test, so any name beginning with this one draws the same grid.
        if (s.starts_with("rectangle.split.2x2")) {
            auto p = strokedPath(rect(1.5, 3, 13, 10, 2), 1.2);
            p.addPath(lines({{{8, 3}, {8, 13}}, {{1.5, 8}, {14.5, 8}}}, 1.2));
            return p;
        }
        if (s.starts_with("rectangle.split.3x1")) {
            auto p = strokedPath(rect(1.5, 3, 13, 10, 2), 1.2);
            p.addPath(lines({{{5.8, 3}, {5.8, 13}}, {{10.2, 3}, {10.2, 13}}}, 1.2));
            return p;
        }
        if (s == "rectangle.stack") {
            auto p = strokedPath(rect(1.5, 6, 13, 8.5, 2), 1.2);
            p.addPath(lines({{{3.5, 3.8}, {12.5, 3.8}}, {{5.5, 1.6}, {10.5, 1.6}}}, 1.2));
            return p;
        }
    }
    if (s == "square.grid.2x2") {
        QPainterPath p;
        for (double x : {2.0, 9.0})
            for (double y : {2.0, 9.0}) p.addPath(strokedPath(rect(x, y, 5, 5, 1.2), 1.2));
        return p;
    }
    if (s == "macwindow") {
        auto p = strokedPath(rect(1.5, 2.5, 13, 11, 2), 1.2);
        p.addPath(lines({{{1.5, 5.5}, {14.5, 5.5}}}, 1.2));
        return p;
    }
    if (s == "macwindow.on.rectangle") {
        auto p = strokedPath(rect(4.5, 1.5, 10, 8, 1.8), 1.2);
        p.addPath(lines({{{4.5, 4}, {14.5, 4}}, {{1.5, 5.5}, {1.5, 14.5}, {10.5, 14.5}, {10.5, 12}}}, 1.2));
        return p;
    }
    if (s == "display.next" || s == "display.previous") {
        auto p = strokedPath(rect(1.5, 2, 13, 9, 1.5), 1.2);
        p.addPath(lines({{{6, 14}, {10, 14}}, {{8, 11}, {8, 14}}}, 1.2));
        if (s == "display.next") p.addPath(lines({{{5, 6.5}, {11, 6.5}}, {{9, 4.5}, {11, 6.5}, {9, 8.5}}}, 1.2));
        else p.addPath(lines({{{5, 6.5}, {11, 6.5}}, {{7, 4.5}, {5, 6.5}, {7, 8.5}}}, 1.2));
        return p;
    }
    if (s == "chevron.left") return lines({{{10, 3}, {5, 8}, {10, 13}}}, 1.7);
    if (s == "chevron.right") return lines({{{6, 3}, {11, 8}, {6, 13}}}, 1.7);
    if (s == "checkmark") return lines({{{2.5, 8.5}, {6.2, 12.2}, {13.5, 3.8}}}, 2.0);
    if (s == "arrow.left.square" || s == "arrow.right.square") {
        auto p = strokedPath(rect(2, 2, 12, 12, 2.5), 1.2);
        if (s == "arrow.left.square") p.addPath(lines({{{11, 8}, {5, 8}}, {{7.5, 5.5}, {5, 8}, {7.5, 10.5}}}));
        else p.addPath(lines({{{5, 8}, {11, 8}}, {{8.5, 5.5}, {11, 8}, {8.5, 10.5}}}));
        return p;
    }
    if (s.starts_with("arrow.left.to.line")) return lines({{{14, 8}, {5, 8}}, {{8.5, 4.5}, {5, 8}, {8.5, 11.5}}, {{2, 3}, {2, 13}}});
    if (s.starts_with("arrow.right.to.line")) return lines({{{2, 8}, {11, 8}}, {{7.5, 4.5}, {11, 8}, {7.5, 11.5}}, {{14, 3}, {14, 13}}});
    if (s == "arrow.up.arrow.down")
        return lines({{{5, 13}, {5, 3}}, {{2.5, 5.5}, {5, 3}, {7.5, 5.5}}, {{11, 3}, {11, 13}}, {{8.5, 10.5}, {11, 13}, {13.5, 10.5}}});
    if (s == "arrow.up.left.and.arrow.down.right")
        return lines({{{3, 3}, {7, 7}}, {{3, 7}, {3, 3}, {7, 3}}, {{13, 13}, {9, 9}}, {{13, 9}, {13, 13}, {9, 13}}});
    if (s == "arrow.uturn.backward") {
        QPainterPath arc;
        arc.moveTo(4, 6);
        arc.lineTo(10, 6);
        arc.cubicTo(14.5, 6, 14.5, 13, 10, 13);
        arc.lineTo(7, 13);
        auto p = strokedPath(arc, 1.4);
        p.addPath(lines({{{7, 3}, {4, 6}, {7, 9}}}));
        return p;
    }
    if (s == "arrow.triangle.2.circlepath") {
        QPainterPath a;
        // Two 150° arcs starting at 20° and 200° leave two 30° gaps, where the arrowheads added
        // below sit.
        a.arcMoveTo(2.5, 2.5, 11, 11, 20);
        a.arcTo(2.5, 2.5, 11, 11, 20, 150);
        QPainterPath b;
        b.arcMoveTo(2.5, 2.5, 11, 11, 200);
        b.arcTo(2.5, 2.5, 11, 11, 200, 150);
        auto p = strokedPath(a, 1.4);
        p.addPath(strokedPath(b, 1.4));
        p.addPath(lines({{{11.2, 1.8}, {13.2, 5.9}, {9.0, 6.2}}, {{4.8, 14.2}, {2.8, 10.1}, {7.0, 9.8}}}, 1.3));
        return p;
    }
    if (s == "star.fill") {
        QPolygonF star;
        // Ten points 36° apart, starting straight up, alternate between radius 7 and radius 3
        // around (8, 8.5).
        for (int i = 0; i < 10; ++i) {
            double r = i % 2 == 0 ? 7 : 3;
            double a = -M_PI / 2 + i * M_PI / 5;
            star << QPointF(8 + r * std::cos(a), 8.5 + r * std::sin(a));
        }
        QPainterPath p;
        p.addPolygon(star);
        p.closeSubpath();
        return p;
    }
    if (s == "pin" || s == "pin.fill") {
        QPainterPath head;
        head.addEllipse(QPointF(8, 5), 3.6, 3.6);
        // The filled variant keeps the head's solid circle; the plain one keeps only its stroked
        // outline.
        QPainterPath p = s == "pin.fill" ? head : strokedPath(head, 1.3);
        p.addPath(lines({{{8, 8.6}, {8, 15}}}, 1.4));
        return p;
    }
    if (s == "eye.slash") {
        QPainterPath eye;
        eye.moveTo(1.5, 8);
        eye.quadTo(8, 1, 14.5, 8);
        eye.quadTo(8, 15, 1.5, 8);
        auto p = strokedPath(eye, 1.2);
        QPainterPath pupil;
        pupil.addEllipse(QPointF(8, 8), 2.2, 2.2);
        p.addPath(pupil);
        p.addPath(lines({{{2.5, 2.5}, {13.5, 13.5}}}, 1.4));
        return p;
    }
    if (s == "xmark.circle") {
        QPainterPath c;
        c.addEllipse(QPointF(8, 8), 6.3, 6.3);
        auto p = strokedPath(c, 1.2);
        p.addPath(lines({{{5.5, 5.5}, {10.5, 10.5}}, {{10.5, 5.5}, {5.5, 10.5}}}, 1.4));
        return p;
    }
    if (s == "ratio.reset" || s == "arrow.counterclockwise") {
        QPainterPath a;
        // A 270° arc from 120° leaves a quarter open at the upper left, where the arrowhead is
        // drawn.
        a.arcMoveTo(2.5, 2.5, 11, 11, 120);
        a.arcTo(2.5, 2.5, 11, 11, 120, 270);
        auto p = strokedPath(a, 1.4);
        p.addPath(lines({{{2.2, 2.8}, {4.9, 3.9}, {4.2, 6.8}}}, 1.3));
        return p;
    }
    return {};
}

// ------------------------------------------------------------------------------ the view
struct MenuView::Geometry {
    double width = 0;
    double height = 0;
    double titleY = 0;
    // Set only when hasSubtitle() holds; paintEvent() draws the subtitle on this test alone.
    std::optional<double> subtitleY;
    std::vector<QRectF> rows;
    std::vector<double> dividers;  // the y of each divider line
    double hintY = 0;
};

// The row titles' font, 13 pixels.
QFont MenuView::calloutFont() { return sized(13); }

// The monospaced form takes the system fixed font at 11 pixels and ignores semibold.
QFont MenuView::captionFont(bool semibold, bool monospaced) {
    if (!monospaced) return sized(11, semibold ? QFont::DemiBold : QFont::Normal);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(11);
    return font;
}

QFont MenuView::caption2Font() { return sized(10); }

namespace {
bool isMaster(const platform::MenuContent& c) { return c.look == platform::MenuLook::masterMenu; }
// The master menu has a semibold title and proportional trailing text; the other looks show their
// trailing text, such as shortcuts, in the fixed font.
QFont titleFontOf(const platform::MenuContent& c) { return MenuView::captionFont(isMaster(c), false); }
QFont trailingFontOf(const platform::MenuContent& c) { return MenuView::captionFont(false, !isMaster(c)); }
// Line heights in whole points, so that every row adds the same to the menu's height.
double lineHeight(const QFont& font) { return std::ceil(QFontMetricsF(font).height()); }
// The taller of one text line and the symbol, plus 5 above and below: with a 16-point line, each
// row is 26 high.
double rowHeight() { return std::max(lineHeight(MenuView::calloutFont()), symbolSize) + 2 * rowInnerVertical; }
// Only the master look shows a subtitle, and an empty one counts as none.
bool hasSubtitle(const platform::MenuContent& c) { return isMaster(c) && c.subtitle && !c.subtitle->empty(); }

// The room the row's parts take beside its title.
double leadingWidth(const platform::MenuContent& c) { return (isMaster(c) ? checkColumn : 0) + symbolSize + symbolGap; }
// Mirrors how paintEvent() builds the row's right end. The master look reserves chevron room on
// every row, submenu or not; in the other looks a submenu row shows only its chevron, and its
// trailing text is neither measured nor drawn.
double trailingWidth(const platform::MenuContent& c, const platform::MenuRowContent& row) {
    const QFontMetricsF trailing(trailingFontOf(c));
    if (isMaster(c)) return (row.trailing ? trailing.horizontalAdvance(qs(*row.trailing)) : 0) + chevronLeading + chevronWidth;
    if (row.isSubmenu) return chevronWidth;
    return row.trailing ? trailing.horizontalAdvance(qs(*row.trailing)) : 0;
}
}  // namespace

// Walks down the menu adding to y, while ideal grows to the widest of the header, each row and the
// hint. Every row is preceded by columnSpacing, and a divider always follows the last row, before
// the hint.
MenuView::Geometry MenuView::measure(const platform::MenuContent& c) {
    Geometry g;
    const QFontMetricsF titleMetrics(titleFontOf(c)), subtitleMetrics(caption2Font()), callout(calloutFont()),
        hintMetrics(caption2Font());
    // The same fallback title as headerTitle(), so the width measured is that of the text drawn.
    const QString title = c.title.empty() && !isMaster(c) ? QStringLiteral("Fenster") : qs(c.title);
    double ideal = headerSide * 2 + titleMetrics.horizontalAdvance(title);
    double y = headerTop;
    g.titleY = y;
    y += lineHeight(titleFontOf(c));
    if (hasSubtitle(c)) {
        y += headerLineGap;
        g.subtitleY = y;
        y += lineHeight(caption2Font());
        ideal = std::max(ideal, headerSide * 2 + subtitleMetrics.horizontalAdvance(qs(*c.subtitle)));
    }
    y += headerBottom;
    const double rh = rowHeight();
    // Each divider adds 2 + 2 above its line and 1 + 2 below, 7 points in all, and records the
    // line at the middle of its thickness.
    auto divider = [&] {
        y += columnSpacing + dividerPadding;
        g.dividers.push_back(y + dividerThickness / 2);
        y += dividerThickness + dividerPadding;
    };
    for (const auto& row : c.rows) {
        if (row.separatorBefore) divider();
        y += columnSpacing;
        // Width 0 for now; it is set once the menu's width is known.
        g.rows.emplace_back(rowOuterSide, y, 0, rh);
        y += rh;
        double label = leadingWidth(c) + callout.horizontalAdvance(qs(row.title)) + minimumSpacer + trailingWidth(c, row);
        // Example, in a look other than master: symbol and gap 20, title 100, spacer 16, shortcut
        // 40 give 176, and the side margins add 2 × (5 + 10) = 30, so this row asks for 206.
        ideal = std::max(ideal, 2 * (rowOuterSide + rowInnerSide) + label);
    }
    divider();
    y += columnSpacing + hintTop;
    g.hintY = y;
    y += lineHeight(caption2Font());
    ideal = std::max(ideal, hintSide * 2 + hintMetrics.horizontalAdvance(qs(c.hint)));
    y += bottomPadding;

    // Rounded up, then capped by maximumWidth when that is positive; minimumWidth is applied last
    // and so wins a conflict. Example: ideal 205.3 becomes 206, a maximum of 180 makes it 180, and
    // a minimum of 200 makes it 200.
    double width = std::ceil(ideal);
    if (c.maximumWidth > 0) width = std::min(width, c.maximumWidth);
    width = std::max(width, c.minimumWidth);
    g.width = width;
    // Height rounded up too, so fittingSize()'s integer cut loses nothing here.
    g.height = std::ceil(y);
    for (auto& r : g.rows) r.setWidth(width - 2 * rowOuterSide);
    return g;
}

// ------------------------------------------------------------------------------ accessibility
namespace {

// The end of a row (its chevron or shortcut), a child of the row.
class MenuRowEndAccessible final : public QAccessibleInterface {
public:
    // The view is held by QPointer, so a destroyed view makes this interface invalid rather than
    // dangling; the parent is the row interface, which deletes this one in its destructor.
    MenuRowEndAccessible(MenuView* view, std::size_t row, QAccessibleInterface* parent) : view_(view), row_(row), parent_(parent) {}
    bool isValid() const override { return view_ && view_->trailingAccessibleName(row_).has_value(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return parent_->window(); }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return parent_; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name || !view_) return {};
        return view_->trailingAccessibleName(row_).value_or(QString());
    }
    void setText(QAccessible::Text, const QString&) override {}
    // The end part has no geometry of its own and reports its row's rectangle.
    QRect rect() const override { return parent_->rect(); }
    QAccessible::Role role() const override {
        if (!view_ || row_ >= view_->content().rows.size()) return QAccessible::StaticText;
        // Only a submenu row in the windowActions look shows its end as a graphic chevron; every
        // other end is text.
        const bool chevron = view_->content().rows[row_].isSubmenu && view_->content().look == platform::MenuLook::windowActions;
        return chevron ? QAccessible::Graphic : QAccessible::StaticText;
    }
    QAccessible::State state() const override { return {}; }

private:
    QPointer<MenuView> view_;
    std::size_t row_;
    QAccessibleInterface* parent_;
};

class MenuRowAccessible final : public QAccessibleInterface {
public:
    MenuRowAccessible(MenuView* view, std::size_t row, QAccessibleInterface* parent) : view_(view), row_(row), parent_(parent) {}
    // Removes the end child, which child() registers with Qt only when first asked for.
    ~MenuRowAccessible() override {
        if (end_) QAccessible::deleteAccessibleInterface(*end_);
    }
    bool isValid() const override { return view_ && row_ < view_->content().rows.size(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return parent_->window(); }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return parent_; }
    QAccessibleInterface* child(int index) const override {
        if (index != 0 || childCount() == 0) return nullptr;
        // Created and registered on first request; the id is cached in the mutable end_, so every
        // later call returns the same interface.
        if (!end_) end_ = QAccessible::registerAccessibleInterface(new MenuRowEndAccessible(view_, row_, const_cast<MenuRowAccessible*>(this)));
        return QAccessible::accessibleInterface(*end_);
    }
    // One child exactly when the row has a name for its end, which trailingAccessibleName()
    // decides.
    int childCount() const override { return isValid() && view_->trailingAccessibleName(row_) ? 1 : 0; }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return end_ && child == QAccessible::accessibleInterface(*end_) ? 0 : -1;
    }
    QString text(QAccessible::Text t) const override {
        if (!isValid()) return {};
        if (t == QAccessible::Name) return QString::fromStdString(view_->content().rows[row_].title);
        if (t == QAccessible::Description) return view_->trailingAccessibleName(row_).value_or(QString());
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid()) return {};
        // rowRect() is in widget coordinates, and Qt's accessibility expects screen coordinates,
        // hence the mapping of the corner.
        const QRect local = view_->rowRect(row_).toAlignedRect();
        return QRect(view_->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::MenuItem; }
    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) return state;
        const auto& row = view_->content().rows[row_];
        state.disabled = !row.isEnabled;
        // Only the master look has checkmarks, so only its rows are checkable.
        state.checkable = view_->content().look == platform::MenuLook::masterMenu;
        state.checked = row.isChecked;
        state.hasPopup = row.isSubmenu;
        state.selectable = true;
        // Selection comes from the content, hot tracking from the pointer's hover; both compare
        // row indexes.
        state.selected = view_->content().selectedIndex == row_;
        state.hotTracked = view_->hoveredRow() == row_;
        return state;
    }

private:
    QPointer<MenuView> view_;
    std::size_t row_;
    QAccessibleInterface* parent_;
    mutable std::optional<QAccessible::Id> end_;
};

class MenuViewAccessible final : public QAccessibleWidget {
public:
    // Exposes the view as a popup menu with one child per content row.
    explicit MenuViewAccessible(MenuView* view) : QAccessibleWidget(view, QAccessible::PopupMenu) {}
    // Deletes every row interface that child() created; rows_ is keyed by row index.
    ~MenuViewAccessible() override {
        for (const auto& [row, id] : rows_) QAccessible::deleteAccessibleInterface(id);
    }
    int childCount() const override { return static_cast<int>(view()->content().rows.size()); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount()) return nullptr;
        // Row interfaces are created on first request and kept in the mutable map, since child()
        // is const.
        auto it = rows_.find(index);
        if (it == rows_.end())
            it = rows_.emplace(index, QAccessible::registerAccessibleInterface(new MenuRowAccessible(
                                          view(), static_cast<std::size_t>(index), const_cast<MenuViewAccessible*>(this))))
                     .first;
        return QAccessible::accessibleInterface(it->second);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // An entry whose index lies beyond the current row count, left from content that has since
        // shrunk, reports -1.
        for (const auto& [row, id] : rows_)
            if (QAccessible::accessibleInterface(id) == child) return row < childCount() ? row : -1;
        return -1;
    }
    // Tests the rows' screen rectangles in order; asking for each child creates its interface if
    // none exists yet.
    QAccessibleInterface* childAt(int x, int y) const override {
        for (int i = 0; i < childCount(); ++i)
            if (child(i)->rect().contains(x, y)) return child(i);
        return nullptr;
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return view()->headerTitle();
        return QAccessibleWidget::text(t);
    }

private:
    MenuView* view() const { return static_cast<MenuView*>(widget()); }
    mutable std::map<int, QAccessible::Id> rows_;
};

// Qt asks each installed factory for interfaces of many objects; returning nullptr for anything
// else leaves those to other factories or Qt's defaults.
QAccessibleInterface* menuViewAccessible(const QString&, QObject* object) {
    // The view has no meta-object of its own, so it goes by its C++ type.
    if (auto* view = dynamic_cast<MenuView*>(object)) return new MenuViewAccessible(view);
    return nullptr;
}

}  // namespace

// Master look: the trailing text as it stands. Other looks: a fixed word for submenu rows,
// otherwise the shortcut with a prefix, and a suffix when another program holds it. Rows without
// any of these give nullopt, and so have no accessible end child.
std::optional<QString> MenuView::trailingAccessibleName(std::size_t index) const {
    if (index >= content_.rows.size()) return std::nullopt;
    const auto& row = content_.rows[index];
    if (isMaster(content_)) return row.trailing ? std::optional<QString>(qs(*row.trailing)) : std::nullopt;
    if (row.isSubmenu) return QStringLiteral("Untermenü");
    if (row.trailing && row.trailingUnavailable)
        return QStringLiteral("Tastenkürzel ") + qs(*row.trailing) + QStringLiteral(" \u2014 nicht verf\u00FCgbar");
    if (row.trailing) return QStringLiteral("Tastenkürzel ") + qs(*row.trailing);
    return std::nullopt;
}

MenuView::MenuView(QWidget* parent) : QWidget(parent) {
    // A function-local static, so the factory is installed once per process however many views are
    // built.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(&menuViewAccessible);
        return true;
    }();
    (void)factoryInstalled;
    // Tracking is needed for hover to follow the pointer without a button held.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    // Leaves the corners outside the rounded plate transparent.
    setAttribute(Qt::WA_TranslucentBackground);
}

void MenuView::setContent(const platform::MenuContent& content) {
    // Compared before content_ is overwritten: when only the selection or texts around the rows
    // change, hover and press survive; new rows could put other items at those indexes, so both
    // are cleared.
    const bool sameRows = content.rows == content_.rows;
    content_ = content;
    if (!sameRows) {
        hovered_.reset();
        pressed_.reset();
    }
    update();
}

// Static, so a menu can be sized before any view shows it.
QSize MenuView::fittingSize(const platform::MenuContent& content) {
    auto g = measure(content);
    return {static_cast<int>(g.width), static_cast<int>(g.height)};
}

QSize MenuView::fittingSize() const { return fittingSize(content_); }

// Every geometry query measures afresh from content_; no layout is cached, so the answer always
// matches the current content and fonts.
QRectF MenuView::rowRect(std::size_t index) const {
    auto g = measure(content_);
    return index < g.rows.size() ? g.rows[index] : QRectF();
}

// Selection shows stronger (0.32) than hover (0.16); disabled rows never show either.
QColor MenuView::highlight(std::size_t index) const {
    if (index >= content_.rows.size() || !content_.rows[index].isEnabled) return Qt::transparent;
    if (content_.selectedIndex == index) return withAlpha(accent(), 0.32);
    if (hovered_ == index) return withAlpha(accent(), 0.16);
    return Qt::transparent;
}

QColor MenuView::titleColour(std::size_t index) const {
    if (index >= content_.rows.size()) return textColour();
    const auto& row = content_.rows[index];
    // Disabled titles take the secondary colour faded further: 0.62 × 0.55 ≈ 0.34 opacity.
    if (!row.isEnabled) return withAlpha(secondary(), secondary().alphaF() * 0.55);
    return row.isDestructive ? destructiveRed() : textColour();
}

QString MenuView::headerTitle() const {
    if (content_.title.empty() && !isMaster(content_)) return QStringLiteral("Fenster");
    return qs(content_.title);
}

std::optional<QString> MenuView::headerSubtitle() const {
    if (!hasSubtitle(content_)) return std::nullopt;
    return qs(*content_.subtitle);
}

// The rows with separatorBefore, plus the one divider always placed before the hint.
int MenuView::dividerCount() const { return static_cast<int>(measure(content_).dividers.size()); }

std::optional<std::size_t> MenuView::rowAt(QPointF point) const {
    auto g = measure(content_);
    for (std::size_t i = 0; i < g.rows.size(); ++i)
        if (g.rows[i].contains(point)) return i;
    return std::nullopt;
}

// The row is checked against content_ here as well, so a stale index never lights up; a repaint is
// asked for only on a change.
void MenuView::setHovered(std::optional<std::size_t> row) {
    // Only enabled rows light up under the pointer.
    if (row && (*row >= content_.rows.size() || !content_.rows[*row].isEnabled)) row.reset();
    if (row == hovered_) return;
    hovered_ = row;
    update();
}

void MenuView::mouseMoveEvent(QMouseEvent* event) {
    setHovered(rowAt(event->position()));
    event->accept();
}

void MenuView::leaveEvent(QEvent*) { setHovered(std::nullopt); }

void MenuView::mousePressEvent(QMouseEvent* event) {
    event->accept();
    // Only left presses are remembered; any other button clears the pending press.
    pressed_ = event->button() == Qt::LeftButton ? rowAt(event->position()) : std::nullopt;
}

void MenuView::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    auto row = rowAt(event->position());
    // A choice needs press and release on the same row; when same holds, row has a value. Example:
    // press on row 2, release on row 3, and nothing is chosen.
    const bool same = pressed_ && row == pressed_;
    pressed_.reset();
    if (!same || event->button() != Qt::LeftButton || !content_.rows[*row].isEnabled) return;
    // The callback is called through a copy, so it may replace rowChosen or the content without
    // destroying the callable while it runs.
    if (rowChosen) {
        auto chosen = rowChosen;
        chosen(*row);
    }
}

void MenuView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto g = measure(content_);
    // Inset by half the outline, so the stroke lies wholly inside the widget.
    const QRectF plate = QRectF(0, 0, width(), height()).adjusted(outlineWidth / 2, outlineWidth / 2, -outlineWidth / 2, -outlineWidth / 2);
    QPainterPath platePath;
    platePath.addRoundedRect(plate, plateRadius, plateRadius);
    // Opaque, as the dashboard's plate: nothing of the windows behind may show through
    // the rows, blended by a compositor or not.
    QColor plateColour = QApplication::palette().color(QPalette::Window);
    // Forces the palette colour opaque whatever alpha it had.
    plateColour.setAlphaF(1);
    p.fillPath(platePath, plateColour);
    p.strokePath(platePath, QPen(separator(), outlineWidth));

    const double w = width();
    const QFont titleFont = titleFontOf(content_);
    const QFontMetricsF titleMetrics(titleFont);
    p.setFont(titleFont);
    p.setPen(secondary());
    // Header texts are elided to the width between the side margins.
    p.drawText(QRectF(headerSide, g.titleY, w - 2 * headerSide, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
               titleMetrics.elidedText(headerTitle(), Qt::ElideRight, w - 2 * headerSide));
    if (g.subtitleY) {
        const QFontMetricsF m(caption2Font());
        p.setFont(caption2Font());
        p.setPen(tertiary());
        p.drawText(QRectF(headerSide, *g.subtitleY, w - 2 * headerSide, m.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   m.elidedText(qs(*content_.subtitle), Qt::ElideRight, w - 2 * headerSide));
    }
    for (double y : g.dividers) {
        p.setPen(QPen(separator(), dividerThickness));
        p.drawLine(QPointF(0, y), QPointF(w, y));
    }

    const QFont callout = calloutFont();
    const QFontMetricsF calloutMetrics(callout);
    const QFont trailingFont = trailingFontOf(content_);
    const QFontMetricsF trailingMetrics(trailingFont);
    // Bounded by both lists, though measure() gives one rectangle per content row.
    for (std::size_t i = 0; i < g.rows.size() && i < content_.rows.size(); ++i) {
        const auto& row = content_.rows[i];
        const QRectF r = g.rows[i];
        QPainterPath highlightPath;
        highlightPath.addRoundedRect(r, rowRadius, rowRadius);
        p.fillPath(highlightPath, highlight(i));
        const QColor titleCol = titleColour(i);
        double x = r.x() + rowInnerSide;
        const double right = r.right() - rowInnerSide;
        const double midY = r.center().y();
        // Vector symbols, drawn on a 16-unit grid, are scaled by size/16 and centred on the row:
        // size 10 scales by 0.625 with the top at midY − 5.
        auto drawSymbol = [&](std::string_view name, double left, double size, const QColor& colour) {
            QPainterPath path = menuSymbolPath(name);
            if (!path.isEmpty()) {
                p.save();
                p.translate(left, midY - size / 2);
                p.scale(size / 16.0, size / 16.0);
                p.fillPath(path, colour);
                p.restore();
                return;
            }
            auto icon = SymbolIcon::drawn(name, colour);
            if (!icon.isNull()) icon.paint(&p, QRectF(left, midY - size / 2, size, size).toAlignedRect());
        };
        if (isMaster(content_)) {
            // The checkmark is drawn at 10 points, smaller than the row symbols.
            if (row.isChecked) drawSymbol("checkmark", x, 10, titleCol);
            x += checkColumn;
        }
        drawSymbol(row.systemImage, x, symbolSize, titleCol);
        x += symbolSize + symbolGap;

        // The right end is built from right to left: chevron room (drawn only for submenus, nudged
        // 1.5 left), then in the master look a further gap, then the trailing text, as
        // trailingWidth() measured it.
        double trailingLeft = right;
        const bool chevron = isMaster(content_) || row.isSubmenu;
        if (chevron) {
            trailingLeft -= chevronWidth;
            if (row.isSubmenu) drawSymbol("chevron.right", trailingLeft - 1.5, 10, secondary());
            if (isMaster(content_)) trailingLeft -= chevronLeading;
        }
        // Outside the master look, a submenu row shows its chevron in place of any trailing text.
        if (row.trailing && (isMaster(content_) || !row.isSubmenu)) {
            const QString text = qs(*row.trailing);
            const double tw = trailingMetrics.horizontalAdvance(text);
            trailingLeft -= tw;
            // A chord another program holds is struck through in orange, as the key-binding
            // views show it.
            QFont font = trailingFont;
            font.setStrikeOut(row.trailingUnavailable);
            p.setFont(font);
            p.setPen(row.trailingUnavailable ? TextStyle::orange() : secondary());
            p.drawText(QRectF(trailingLeft, r.y(), tw + 1, r.height()), Qt::AlignLeft | Qt::AlignVCenter, text);
        }
        // The title gets what is left after the spacer, never below zero, and is elided to fit.
        const double titleRoom = std::max(0.0, trailingLeft - minimumSpacer - x);
        p.setFont(callout);
        p.setPen(titleCol);
        p.drawText(QRectF(x, r.y(), titleRoom, r.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   calloutMetrics.elidedText(qs(row.title), Qt::ElideRight, titleRoom));
    }

    // The hint sits below the last divider, in the faintest text colour, elided like the header.
    const QFontMetricsF hintMetrics(caption2Font());
    p.setFont(caption2Font());
    p.setPen(tertiary());
    p.drawText(QRectF(hintSide, g.hintY, w - 2 * hintSide, hintMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
               hintMetrics.elidedText(qs(content_.hint), Qt::ElideRight, w - 2 * hintSide));
}

}  // namespace mosaro::app
