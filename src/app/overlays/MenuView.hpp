#pragma once
// The view of the two small menus (the master menu and the window-action menu): a header,
// one button row per entry, a divider and the hint line, on a rounded plate with a hairline
// outline. The view only draws; it reports a click on an enabled row and keeps the hover
// highlight to itself. Rows never take the keyboard focus: keys reach the menu through the
// engine.

#include <QPainterPath>
#include <QWidget>
#include <optional>
#include <string_view>
#include <cstddef>
#include <functional>
#include <vector>

#include "platform/PanelService.hpp"

namespace mosaro::app {

// The whole menu is one drawn widget: its geometry is computed from the fonts, so the size
// the engine asks for before showing is exactly the size drawn. For assistive technology
// each row is an accessible menu item (its title as name, the label of its end as
// description), with the chevron or shortcut as a child of its own.
class MenuView final : public QWidget {
public:
    explicit MenuView(QWidget* parent = nullptr);

    void setContent(const platform::MenuContent& content);
    const platform::MenuContent& content() const { return content_; }
    // The natural size: the column's ideal width, bounded by the content's minimum and
    // maximum widths, and the height of everything.
    QSize fittingSize() const;
    static QSize fittingSize(const platform::MenuContent& content);

    // A click on an enabled row, with the row's index.
    std::function<void(std::size_t)> rowChosen;

    // The row's rectangle in the view (the button, inside the outer padding).
    QRectF rowRect(std::size_t index) const;
    std::optional<std::size_t> hoveredRow() const { return hovered_; }
    // The highlight behind a row now (transparent when none).
    QColor highlight(std::size_t index) const;
    // A row's title colour: red when enabled and destructive, dimmed when disabled.
    QColor titleColour(std::size_t index) const;
    // The header as drawn ("Fenster" stands in for an empty window-action title).
    QString headerTitle() const;
    std::optional<QString> headerSubtitle() const;
    int dividerCount() const;
    // What assistive technology hears for the end of a row: "Untermenü" for a window-action
    // row that opens a page, "Tastenkürzel " and the shortcut for one with a shortcut (and
    // " — nicht verfügbar" when another program holds its chord), a master-menu row's
    // detail as it reads; none when the row ends in nothing.
    std::optional<QString> trailingAccessibleName(std::size_t index) const;

    // The fonts of the menus, from the application's font.
    static QFont calloutFont();
    static QFont captionFont(bool semibold = false, bool monospaced = false);
    static QFont caption2Font();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Geometry;
    static Geometry measure(const platform::MenuContent& content);
    std::optional<std::size_t> rowAt(QPointF point) const;
    void setHovered(std::optional<std::size_t> row);

    platform::MenuContent content_;
    std::optional<std::size_t> hovered_;
    std::optional<std::size_t> pressed_;
};

// The drawing of a symbol the menus use, in a 16 × 16 box, for symbols the icon theme and
// the app's own symbols lack; empty for unknown names.
QPainterPath menuSymbolPath(std::string_view symbol);

}  // namespace mosaro::app
