#pragma once
// The rows of the tray menus, described as values and applied to a QMenu. A menu is refilled
// from the engine's state whenever that state changes, possibly while the user has it open:
// rows of the same kinds in the same places are updated in place (texts, check marks, icons,
// key equivalents, what choosing does), so an open menu keeps its highlighted row; only a
// change of structure replaces the rows.
//
// Every action carries the property "symbol": the name of the icon it shows (a symbol name,
// or "glyph:" and a layout token for the layout glyphs), so that what a row shows can be
// read back without looking at pixels.

#include <QAction>
#include <QIcon>
#include <QKeySequence>
#include <QString>

#include <functional>
#include <string>
#include <vector>

class QMenu;

namespace mosaro::app {

struct MenuRow {
    enum class Kind {
        button,     // chosen: `choose(false)`
        toggle,     // shows a check mark; chosen: `choose(wanted)`, the value the user asked for
        text,       // an inactive line
        separator,
        submenu,    // `submenu`'s own action, titled and iconed by the row
    };
    Kind kind = Kind::button;
    QString text;
    std::string symbol;  // icon name as in the "symbol" property; empty for none
    QIcon icon;          // the icon for `symbol`
    bool checked = false;
    QKeySequence shortcut;
    QMenu* submenu = nullptr;
    std::function<void(bool)> choose;

    static MenuRow button(QString text, std::string symbol, QIcon icon, std::function<void(bool)> choose);
    static MenuRow toggle(QString text, bool checked, std::function<void(bool)> choose);
    static MenuRow line(QString text);
    static MenuRow separator();
    static MenuRow sub(QMenu* menu, QString text, std::string symbol, QIcon icon);
};

struct MenuRows {
    // Makes `menu` show `rows`, in their order.
    static void apply(QMenu& menu, std::vector<MenuRow> rows);
    // A text shown as it is: QMenu reads "&" as a mnemonic marker and a tab as the start of
    // the shortcut column.
    static QString literal(const QString& text);
    // A text the width of which is bounded: longer ones end in "…".
    static QString bounded(const QString& text, const QMenu& menu, int maxWidth);
};

}  // namespace mosaro::app
