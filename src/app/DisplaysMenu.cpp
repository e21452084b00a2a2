/*
 * Builds the Displays submenu with one layout submenu per display and refills their rows through
 * MenuRows from the engine's display list and configuration. DisplaysMenu::rebuild reuses the
 * existing DisplayLayoutMenu for each display key, creates one for a new key and deletes the ones
 * whose display is gone. Each submenu repositions itself in showEvent through SubmenuPlacement.
 * SubmenuPlacement collects the visible parent menus and keeps the submenu beside them instead of
 * over them.
 */
#include "app/DisplaysMenu.hpp"

#include <QScreen>
#include <QShowEvent>

#include <algorithm>
#include <utility>
#include <vector>

#include "app/MenuRows.hpp"
#include "app/StatusBarIcon.hpp"
#include "app/SymbolIcon.hpp"
#include "app/ToggleMenuStyle.hpp"
#include "core/support/EnumTokens.hpp"
#include "engine/WindowManager.hpp"

namespace mosaro::app {

namespace {

// Uses the explicit size, so the view needs no terminating null.
QString qs(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

// ------------------------------------------------------------------ placement

QPoint SubmenuPlacement::place(QSize size, QPoint proposed, const std::vector<QRect>& ancestors, const QRect& screen) {
    // A menu with no parent menu has nothing to avoid, so Qt's position stands.
    if (ancestors.empty()) return proposed;
    const QRect& parent = ancestors.front();
    // The way the parent went from its own parent; the first level opens rightward.
    const bool leftward = ancestors.size() >= 2 && parent.center().x() < ancestors[1].center().x();
    // QRect::right is inclusive. With the parent at x 100..299 and a width of 150, rightX is 300
    // and leftX is -50.
    const int rightX = parent.right() + 1, leftX = parent.left() - size.width();
    auto fits = [&](int x) {
        const QRect candidate(QPoint(x, proposed.y()), size);
        // Only the horizontal fit is tested; the vertical place stays Qt's, so the overlap test
        // below can still reject a side.
        if (candidate.left() < screen.left() || candidate.right() > screen.right()) return false;
        for (const QRect& ancestor : ancestors)
            if (candidate.intersects(ancestor)) return false;
        return true;
    };
    const int first = leftward ? leftX : rightX, second = leftward ? rightX : leftX;
    if (fits(first)) return {first, proposed.y()};
    if (fits(second)) return {second, proposed.y()};
    // No side has room: the side with more of it, pushed back onto the screen, covering as
    // little of the parent as the screen allows.
    const int roomRight = screen.right() - parent.right(), roomLeft = parent.left() - screen.left();
    int x = roomRight >= roomLeft ? rightX : leftX;
    // Keeps the right edge on screen; the max keeps the range valid when the menu is wider than
    // the screen, which pins it to the left edge.
    x = std::clamp(x, screen.left(), std::max(screen.left(), screen.right() + 1 - size.width()));
    return {x, proposed.y()};
}

void SubmenuPlacement::apply(QMenu& menu) {
    std::vector<QRect> ancestors;
    // Collects visible parent menus until the first widget that is not a visible menu, so the list
    // runs from the parent to the top menu.
    for (QWidget* up = menu.parentWidget(); up; up = up->parentWidget())
        if (auto* parentMenu = qobject_cast<QMenu*>(up); parentMenu && parentMenu->isVisible()) ancestors.push_back(parentMenu->geometry());
        else break;
    if (ancestors.empty()) return;
    QScreen* screen = menu.screen();
    if (!screen) return;
    const QPoint at = place(menu.size(), menu.pos(), ancestors, screen->availableGeometry());
    // Moves only when the place differs from Qt's.
    if (at != menu.pos()) menu.move(at);
}

// ------------------------------------------------------------------ one display

DisplayLayoutMenu::DisplayLayoutMenu(WindowManager& manager, ConnectedDisplay display, QWidget* parent)
    : QMenu(parent), manager_(manager), display_(std::move(display)) {
    ToggleMenuStyle::apply(*this);
}

void DisplayLayoutMenu::showEvent(QShowEvent* event) {
    // Qt sends this before the window is mapped: moved now, it appears in its place.
    SubmenuPlacement::apply(*this);
    QMenu::showEvent(event);
}

std::optional<LayoutKind> DisplayLayoutMenu::ownLayout() const {
    const auto& layouts = manager_.config->displayLayouts;
    const auto it = layouts.find(display_.key);
    if (it == layouts.end()) return std::nullopt;
    return it->second;
}

LayoutKind DisplayLayoutMenu::effectiveLayout() const { return manager_.config->layout(std::string_view(display_.key)); }

QString DisplayLayoutMenu::title() const {
    return MenuRows::literal(qs(display_.name) + QStringLiteral(" \u2014 ") + qs(displayName(effectiveLayout())));
}

void DisplayLayoutMenu::rebuild() {
    const std::optional<LayoutKind> own = ownLayout();
    // The callbacks copy the key and reach the engine directly, holding nothing of this menu.
    const std::string key = display_.key;
    WindowManager& manager = manager_;
    std::vector<MenuRow> rows;
    // A marked entry asks for false when chosen again: nothing happens.
    rows.push_back(MenuRow::toggle(QStringLiteral("Standard (") + qs(displayName(manager_.config->general.layout)) + QStringLiteral(")"),
                                   !own, [&manager, key](bool wanted) {
                                       // Choosing the default passes nullopt, which drops the
                                       // display's own layout.
                                       if (wanted) manager.setDisplayLayout(std::nullopt, key, OperationSource::statusMenu);
                                   }));
    rows.push_back(MenuRow::separator());
    for (const LayoutKind layout : allCases<LayoutKind>()) {
        // Marked only when it is the display's own layout, so a display that follows the default
        // marks just the Standard row.
        MenuRow row = MenuRow::toggle(qs(displayName(layout)), own == layout, [&manager, key, layout](bool wanted) {
            if (wanted) manager.setDisplayLayout(layout, key, OperationSource::statusMenu);
        });
        // The row's symbol names the layout's glyph by its configuration token.
        row.symbol = "glyph:" + std::string(configToken(layout));
        row.icon = StatusBarIcon::icon(StatusBarIcon::appearance(layout), StatusBarIcon::menuSize);
        rows.push_back(std::move(row));
    }
    MenuRows::apply(*this, std::move(rows));
}

// ------------------------------------------------------------------ the list of displays

DisplaysMenu::DisplaysMenu(WindowManager& manager, QWidget* parent) : QMenu(parent), manager_(manager) {}

void DisplaysMenu::showEvent(QShowEvent* event) {
    SubmenuPlacement::apply(*this);
    QMenu::showEvent(event);
}

std::string DisplaysMenu::symbol() const { return manager_.displays->size() < 2 ? "display" : "display.2"; }

DisplayLayoutMenu* DisplaysMenu::menuFor(const std::string& displayKey) const {
    for (DisplayLayoutMenu* menu : menus_)
        if (menu->display().key == displayKey) return menu;
    return nullptr;
}

void DisplaysMenu::rebuild() {
    const auto& displays = *manager_.displays;
    // Old submenus are moved out. Each one matched to a current display is taken and its slot
    // nulled, so what is left afterwards belongs to displays that went away.
    std::vector<DisplayLayoutMenu*> previous = std::move(menus_);
    menus_.clear();
    std::vector<MenuRow> rows;
    // With no displays the menu holds one informational row.
    if (displays.empty()) rows.push_back(MenuRow::line(QStringLiteral("Kein Display erkannt")));
    for (const ConnectedDisplay& display : displays) {
        // Told apart by their keys: two displays of one model keep a submenu each.
        DisplayLayoutMenu* menu = nullptr;
        for (DisplayLayoutMenu*& candidate : previous) {
            if (candidate && candidate->display().key == display.key) {
                menu = std::exchange(candidate, nullptr);
                break;
            }
        }
        // A reused submenu takes the fresh display data under the same key.
        if (menu) menu->setDisplay(display);
        else menu = new DisplayLayoutMenu(manager_, display, this);
        menus_.push_back(menu);
        // Refilled from the current configuration, so its marks match the effective layout used
        // for the row below.
        menu->rebuild();
        const LayoutKind effective = menu->effectiveLayout();
        rows.push_back(MenuRow::sub(menu, menu->title(), "glyph:" + std::string(configToken(effective)),
                                    StatusBarIcon::icon(StatusBarIcon::appearance(effective), StatusBarIcon::menuSize)));
    }
    // The rows of displays that went away are replaced here; their submenus are then released with
    // deleteLater.
    MenuRows::apply(*this, std::move(rows));
    // The submenus of displays that went away.
    for (DisplayLayoutMenu* menu : previous)
        if (menu) menu->deleteLater();
}

}  // namespace mosaro::app
