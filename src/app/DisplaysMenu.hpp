#pragma once
// The status menu's "Displays" submenu: one submenu per connected display that chooses the
// display's own layout, or lets it follow the general layout. Every choice goes through the
// engine's `setDisplayLayout`, which writes or removes the display's line in section
// "displays" and reloads; the marks move when the reloaded configuration is published.

#include <QMenu>

#include <optional>
#include <string>
#include <vector>

#include "core/display/ConnectedDisplay.hpp"
#include "core/layout/LayoutKind.hpp"

namespace mosaro {
class WindowManager;
}

namespace mosaro::app {

// Where a submenu goes: beside its parent menu, never over it or over a menu further up.
// Qt only keeps a submenu on the screen; near the right edge, where a tray menu opens, a
// third level would open to the right of the second, which itself opened to the left of
// the first, right on top of the first.
struct SubmenuPlacement {
    // The top-left corner for a submenu of `size` that Qt put at `proposed`, given the
    // rectangles of the menus it hangs from (its parent first) and the screen's available
    // area. It keeps going the way its parent went (rightward when the parent is the top
    // menu), turns when that side lacks room or would cover an ancestor, and keeps Qt's
    // vertical place.
    static QPoint place(QSize size, QPoint proposed, const std::vector<QRect>& ancestors, const QRect& screen);
    // Moves a submenu about to be shown to its place.
    static void apply(QMenu& menu);
};

class DisplayLayoutMenu final : public QMenu {
public:
    DisplayLayoutMenu(WindowManager& manager, ConnectedDisplay display, QWidget* parent);

    // Refills the submenu from the engine's configuration.
    void rebuild();
    void setDisplay(ConnectedDisplay display) { display_ = std::move(display); }
    const ConnectedDisplay& display() const { return display_; }

    // The display's own layout (its line in section "displays"), none when it has none.
    std::optional<LayoutKind> ownLayout() const;
    bool followsDefault() const { return !ownLayout(); }
    // The layout the display shows: its own, else the general one.
    LayoutKind effectiveLayout() const;
    // "<name> — <effective layout>".
    QString title() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    WindowManager& manager_;
    ConnectedDisplay display_;
};

class DisplaysMenu final : public QMenu {
public:
    DisplaysMenu(WindowManager& manager, QWidget* parent);

    // Refills the submenu from the engine's display list and configuration: a display that
    // came adds its submenu, one that went removes it.
    void rebuild();
    // "display" with fewer than two displays, "display.2" with two or more.
    std::string symbol() const;
    DisplayLayoutMenu* menuFor(const std::string& displayKey) const;
    const std::vector<DisplayLayoutMenu*>& menus() const { return menus_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    WindowManager& manager_;
    std::vector<DisplayLayoutMenu*> menus_;  // in the order of the displays
};

}  // namespace mosaro::app
