/*
 * Turns MenuRow values into the actions of a QMenu. Every action that apply makes records its row
 * kind in a property. On each apply, the menu's current actions are compared with the rows
 * position by position: by kind, and for submenus by the very menu action. The actions are thrown
 * away and rebuilt only when that shape differs. Then texts, icons, check marks, shortcuts and
 * callbacks are pushed into the actions in place. literal and bounded prepare texts for display in
 * a QMenu.
 */
#include "app/MenuRows.hpp"

#include <QFontMetrics>
#include <QMenu>

namespace mosaro::app {

namespace {

// Stored as an int on each action apply creates, so that a later apply can compare shapes without
// knowing the action's class.
const char* const kindProperty = "rowKind";
const char* const symbolProperty = "symbol";

// A row's action: remembers what choosing it does and, for a toggle, the mark the engine's
// state gives it. Qt flips a checkable action's mark before it reports the choice; the mark
// goes back at once and moves only when the state it shows changes.
class RowAction final : public QAction {
public:
    RowAction(MenuRow::Kind kind, QObject* parent) : QAction(parent), kind_(kind) {
        setProperty(kindProperty, static_cast<int>(kind));
        if (kind == MenuRow::Kind::separator) setSeparator(true);
        if (kind == MenuRow::Kind::text) setEnabled(false);
        if (kind == MenuRow::Kind::toggle) setCheckable(true);
        // Qt has already flipped the mark when `triggered` fires, and `checked` carries the wanted
        // value. For example, with the mark off, a click makes Qt set it on and report true. The
        // mark goes back to off here, `choose(true)` runs, and the mark turns on only when a later
        // update brings `checked` as true.
        connect(this, &QAction::triggered, this, [this](bool checked) {
            if (kind_ == MenuRow::Kind::toggle) setChecked(stateChecked);
            // A copy: the choice may refill the menu and replace the function.
            const auto choose = choose_;
            // Buttons always receive false; text and separator rows have no `choose`, so nothing
            // runs for them.
            if (choose) choose(kind_ == MenuRow::Kind::toggle ? checked : false);
        });
    }
    // Called by apply on every refill. `stateChecked` is kept so that the next click can restore
    // the engine's mark.
    void update(const MenuRow& row) {
        choose_ = row.choose;
        if (kind_ == MenuRow::Kind::toggle) {
            stateChecked = row.checked;
            setChecked(row.checked);
        }
        // Set only when it differs, like the text and icon in setLook.
        if (shortcut() != row.shortcut) setShortcut(row.shortcut);
    }

private:
    MenuRow::Kind kind_;
    bool stateChecked = false;
    std::function<void(bool)> choose_;
};

// An action without the property yields -1. That matches no kind, so such an action forces a
// rebuild.
int kindOf(const QAction* action) {
    const QVariant kind = action->property(kindProperty);
    return kind.isValid() ? kind.toInt() : -1;
}

void setLook(QAction* action, const MenuRow& row) {
    if (action->text() != row.text) action->setText(row.text);
    const QString symbol = QString::fromStdString(row.symbol);
    // A missing property also reads as an empty string. The second test therefore catches an
    // action that still shows an icon while its row has no symbol, and replaces that icon with the
    // row's icon.
    if (action->property(symbolProperty).toString() != symbol || (symbol.isEmpty() && !action->icon().isNull())) {
        action->setProperty(symbolProperty, symbol);
        action->setIcon(row.icon);
    }
}

}  // namespace

MenuRow MenuRow::button(QString text, std::string symbol, QIcon icon, std::function<void(bool)> choose) {
    MenuRow row;
    row.kind = Kind::button;
    row.text = std::move(text);
    row.symbol = std::move(symbol);
    row.icon = std::move(icon);
    row.choose = std::move(choose);
    return row;
}

MenuRow MenuRow::toggle(QString text, bool checked, std::function<void(bool)> choose) {
    MenuRow row;
    row.kind = Kind::toggle;
    row.text = std::move(text);
    row.checked = checked;
    row.choose = std::move(choose);
    return row;
}

MenuRow MenuRow::line(QString text) {
    MenuRow row;
    row.kind = Kind::text;
    row.text = std::move(text);
    return row;
}

MenuRow MenuRow::separator() {
    MenuRow row;
    row.kind = Kind::separator;
    return row;
}

MenuRow MenuRow::sub(QMenu* menu, QString text, std::string symbol, QIcon icon) {
    MenuRow row;
    row.kind = Kind::submenu;
    row.submenu = menu;
    row.text = std::move(text);
    row.symbol = std::move(symbol);
    row.icon = std::move(icon);
    return row;
}

void MenuRows::apply(QMenu& menu, std::vector<MenuRow> rows) {
    const QList<QAction*> existing = menu.actions();
    bool sameShape = existing.size() == static_cast<qsizetype>(rows.size());
    for (std::size_t i = 0; sameShape && i < rows.size(); ++i) {
        const QAction* action = existing[static_cast<qsizetype>(i)];
        // A submenu row matches only when that same QMenu's action sits at this position. Another
        // submenu in the same place counts as a change of shape.
        if (rows[i].kind == MenuRow::Kind::submenu) sameShape = action == rows[i].submenu->menuAction();
        else sameShape = kindOf(action) == static_cast<int>(rows[i].kind);
    }
    if (!sameShape) {
        for (QAction* action : existing) {
            menu.removeAction(action);
            // Later: the action may be the one whose choice led here.
            if (action->parent() == &menu) action->deleteLater();
        }
        for (const MenuRow& row : rows) {
            if (row.kind == MenuRow::Kind::submenu) {
                // Tagged like every other action, so kindOf sees a submenu there and a non-submenu
                // row in that place forces a rebuild.
                row.submenu->menuAction()->setProperty(kindProperty, static_cast<int>(row.kind));
                menu.addAction(row.submenu->menuAction());
            } else {
                menu.addAction(new RowAction(row.kind, &menu));
            }
        }
    }
    // After the shape check or the rebuild, the actions and the rows correspond one to one, in
    // order.
    const QList<QAction*> actions = menu.actions();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        QAction* action = actions[static_cast<qsizetype>(i)];
        const MenuRow& row = rows[i];
        if (row.kind == MenuRow::Kind::separator) continue;
        setLook(action, row);
        if (row.kind == MenuRow::Kind::submenu) {
            // The submenu's own title is also kept equal to the row's text.
            if (row.submenu->title() != row.text) row.submenu->setTitle(row.text);
            continue;
        }
        // Each non-submenu action here carries a kind that matched its row, and apply makes such
        // actions only as RowActions. That is what the cast relies on.
        static_cast<RowAction*>(action)->update(row);
    }
}

// For example, "A&B\tC" becomes "A&&B C".
QString MenuRows::literal(const QString& text) {
    QString out = text;
    out.replace(QLatin1Char('&'), QStringLiteral("&&"));
    out.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return out;
}

// The width is in pixels, measured with the menu's own font.
QString MenuRows::bounded(const QString& text, const QMenu& menu, int maxWidth) {
    return QFontMetrics(menu.font()).elidedText(text, Qt::ElideRight, maxWidth);
}

}  // namespace mosaro::app
