/*
 * A proxy style that takes over only the checkable normal rows of a menu and hands every other row
 * and element to the base style. sizeFromContents widens such a row by the mark column, and
 * drawControl paints the whole row itself: highlight, check mark, icon, title, then the shortcut
 * text. Both use the same constants, so the drawn columns fit the size the style reported. The
 * horizontal order is margin, mark, gap, icon, gap plus two, then text.
 */
#include "app/ToggleMenuStyle.hpp"

#include <QMenu>
#include <QPainter>
#include <QStyleOptionMenuItem>

#include "app/SymbolIcon.hpp"

namespace mosaro::app {

namespace {

// Yields the item only for a normal row with a check type, exclusive or not; separators, submenu
// rows and plain rows give null and keep the base style's look.
const QStyleOptionMenuItem* toggleRow(const QStyleOption* option) {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (!item || item->menuItemType != QStyleOptionMenuItem::Normal) return nullptr;
    return item->checkType == QStyleOptionMenuItem::NotCheckable ? nullptr : item;
}

constexpr int textFlags = Qt::AlignVCenter | Qt::TextHideMnemonic | Qt::TextSingleLine;

}  // namespace

// One style object per menu, parented to the menu as a QObject so that it is deleted with the
// menu.
void ToggleMenuStyle::apply(QMenu& menu) {
    auto* style = new ToggleMenuStyle;
    style->setParent(&menu);
    menu.setStyle(style);
}

// The base size is computed first so that the base style's own padding stays. Worked example: a
// base of 150×18 becomes 150+14+6 = 170 wide and max(18, 16+6) = 22 high.
QSize ToggleMenuStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size, const QWidget* widget) const {
    QSize base = QProxyStyle::sizeFromContents(type, option, size, widget);
    if (type != CT_MenuItem || !toggleRow(option)) return base;
    // The application style's row (its check column and room for an icon), widened by the
    // column the mark stands in.
    return {base.width() + markSize + gap, std::max(base.height(), iconSize + 6)};
}

void ToggleMenuStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const {
    const QStyleOptionMenuItem* item = element == CE_MenuItem ? toggleRow(option) : nullptr;
    if (!item) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const bool enabled = item->state & State_Enabled;
    // A disabled row is never drawn as selected, even when the state says so.
    const bool selected = enabled && (item->state & State_Selected);
    const QPalette& palette = item->palette;
    const QRect row = item->rect;
    // The painter's pen and font are changed below; restore() at the end gives the caller back its
    // painter state.
    painter->save();
    if (selected) painter->fillRect(row, palette.brush(QPalette::Highlight));
    const QColor ink = !enabled ? palette.color(QPalette::Disabled, QPalette::WindowText)
                                : palette.color(selected ? QPalette::HighlightedText : QPalette::WindowText);
    const QIcon::Mode mode = !enabled ? QIcon::Disabled : selected ? QIcon::Selected : QIcon::Normal;
    const int middle = row.center().y();
    // With row.left() = 0, the mark spans 6 to 20, the icon spans 26 to 42, and the text starts at
    // 26+16+6+2 = 50.
    int x = row.left() + margin;
    if (item->checked) {
        const QRect mark(x, middle - markSize / 2, markSize, markSize);
        SymbolIcon::drawn("checkmark", ink).paint(painter, mark);
    }
    // The mark column is skipped even when unchecked, so checked and unchecked titles line up.
    x += markSize + gap;
    if (!item->icon.isNull()) item->icon.paint(painter, QRect(x, middle - iconSize / 2, iconSize, iconSize), Qt::AlignCenter, mode);
    x += iconSize + gap + 2;

    // The title, and the key equivalent after the tab at the right edge.
    const QString text = item->text;
    // In Qt's menu item text, the shortcut follows a tab, and it is drawn right-aligned in the
    // same rectangle as the title.
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    painter->setPen(ink);
    painter->setFont(item->font);
    const QRect textRect(x, row.top(), row.right() - margin * 2 - x, row.height());
    painter->drawText(textRect, Qt::AlignLeft | textFlags, tab < 0 ? text : text.left(tab));
    if (tab >= 0) painter->drawText(textRect, Qt::AlignRight | textFlags, text.mid(tab + 1));
    painter->restore();
}

}  // namespace mosaro::app
