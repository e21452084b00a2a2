#pragma once
// The rows of a menu whose toggles carry an icon (the layout glyphs, the profiles): a check
// mark column, then the icon, the title and the key equivalent. Styles such as Fusion show a
// checked row that has an icon only by a sunken frame around the icon, which a user hardly
// tells from the other rows; here the mark stands beside the icon as it does in menus
// without icons. Every other kind of row is the application style's.

#include <QProxyStyle>

class QMenu;

namespace mosaro::app {

class ToggleMenuStyle final : public QProxyStyle {
public:
    // Gives `menu` this style, owned by the menu.
    static void apply(QMenu& menu);

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size, const QWidget* widget) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const override;

    static constexpr int margin = 6;
    static constexpr int markSize = 14;
    static constexpr int iconSize = 16;
    static constexpr int gap = 6;

private:
    ToggleMenuStyle() = default;
};

}  // namespace mosaro::app
