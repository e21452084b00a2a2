#include "app/DisplaysMenu.hpp"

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

QString qs(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

// ------------------------------------------------------------------ one display

DisplayLayoutMenu::DisplayLayoutMenu(WindowManager& manager, ConnectedDisplay display, QWidget* parent)
    : QMenu(parent), manager_(manager), display_(std::move(display)) {
    ToggleMenuStyle::apply(*this);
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
    const std::string key = display_.key;
    WindowManager& manager = manager_;
    std::vector<MenuRow> rows;
    // A marked entry asks for false when chosen again: nothing happens.
    rows.push_back(MenuRow::toggle(QStringLiteral("Standard (") + qs(displayName(manager_.config->general.layout)) + QStringLiteral(")"),
                                   !own, [&manager, key](bool wanted) {
                                       if (wanted) manager.setDisplayLayout(std::nullopt, key, OperationSource::statusMenu);
                                   }));
    rows.push_back(MenuRow::separator());
    for (const LayoutKind layout : allCases<LayoutKind>()) {
        MenuRow row = MenuRow::toggle(qs(displayName(layout)), own == layout, [&manager, key, layout](bool wanted) {
            if (wanted) manager.setDisplayLayout(layout, key, OperationSource::statusMenu);
        });
        row.symbol = "glyph:" + std::string(configToken(layout));
        row.icon = StatusBarIcon::icon(StatusBarIcon::appearance(layout), StatusBarIcon::menuSize);
        rows.push_back(std::move(row));
    }
    MenuRows::apply(*this, std::move(rows));
}

// ------------------------------------------------------------------ the list of displays

DisplaysMenu::DisplaysMenu(WindowManager& manager, QWidget* parent) : QMenu(parent), manager_(manager) {}

std::string DisplaysMenu::symbol() const { return manager_.displays->size() < 2 ? "display" : "display.2"; }

DisplayLayoutMenu* DisplaysMenu::menuFor(const std::string& displayKey) const {
    for (DisplayLayoutMenu* menu : menus_)
        if (menu->display().key == displayKey) return menu;
    return nullptr;
}

void DisplaysMenu::rebuild() {
    const auto& displays = *manager_.displays;
    std::vector<DisplayLayoutMenu*> previous = std::move(menus_);
    menus_.clear();
    std::vector<MenuRow> rows;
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
        if (menu) menu->setDisplay(display);
        else menu = new DisplayLayoutMenu(manager_, display, this);
        menus_.push_back(menu);
        menu->rebuild();
        const LayoutKind effective = menu->effectiveLayout();
        rows.push_back(MenuRow::sub(menu, menu->title(), "glyph:" + std::string(configToken(effective)),
                                    StatusBarIcon::icon(StatusBarIcon::appearance(effective), StatusBarIcon::menuSize)));
    }
    MenuRows::apply(*this, std::move(rows));
    // The submenus of displays that went away.
    for (DisplayLayoutMenu* menu : previous)
        if (menu) menu->deleteLater();
}

}  // namespace mosaro::app
