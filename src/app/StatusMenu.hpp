#pragma once
// The menu under the tray icon: a one-line status, the missing-permission warning, the
// tiling switch, the general layout, the per-display layouts, the key-binding profile, the
// workspaces, the configuration file, the guide, the cheat sheet, the configuration
// warnings, two diagnostic windows while the main modifiers are held, the About window and
// quitting.
//
// It keeps no state of its own: every row is rebuilt from the engine each time the menu
// opens, and while it is open whenever one of the engine values it shows changes (on the
// next turn of the event loop, so a choice never removes the row that is being chosen). A
// closed menu does no work for the engine's changes. Every choice calls an
// engine operation, writes one key of mosaro.conf and reloads, opens one of the
// application's windows, or ends the application. Toggles act only when switched on:
// choosing the entry that already carries the check mark does nothing.
//
// The debug rows show when the main modifiers are held as the menu opens, or are pressed
// while it is open; they stay until it closes, so that they can be chosen with the keys let
// go. Pressing or releasing a modifier alone never closes the menu.
//
// The menu stays inside the available area of its screen (the desktop's panels left free),
// also when the debug rows make it taller while it is open. The quit shortcut shown beside
// "Mosaro beenden" works while the menu or one of its submenus is open.

#include <QKeySequence>
#include <QMenu>

#include <cstdint>
#include <functional>
#include <vector>

#include "core/keys/KeyModifiers.hpp"
#include "platform/Subscription.hpp"

namespace mosaro {
class WindowManager;
class WorkspaceState;
}

namespace mosaro::app {

class DisplaysMenu;

class StatusMenu final : public QMenu {
public:
    // `quit` is the application's quit ("Mosaro beenden").
    StatusMenu(WindowManager& manager, std::function<void()> quit);
    ~StatusMenu() override;

    // Every row from the engine's state, now.
    void rebuild();

    // Whether the configured main modifiers are held: never with an empty set; always while
    // the engine sees them held; otherwise the keyboard's modifiers right now.
    bool isDiagnosticsModifierHeld() const;
    // Whether the debug rows show: the main modifiers were held since the menu opened.
    bool showsDebugRows() const { return debugRevealed_; }
    // The keyboard's modifiers right now (tests replace it).
    std::function<KeyModifiers()> currentModifiers;

    // The shortcut shown beside "Mosaro beenden" (Strg+Q), also where the platform names
    // no quit shortcut.
    static QKeySequence quitShortcut();

    // " · " and the number of windows listed for workspace `n`; empty when it has none.
    static QString countSuffix(const WorkspaceState& state, std::int64_t n);

    QMenu* layoutMenu() const { return layoutMenu_; }
    DisplaysMenu* displaysMenu() const { return displaysMenu_; }
    QMenu* profileMenu() const { return profileMenu_; }
    QMenu* workspaceMenu() const { return workspaceMenu_; }
    QMenu* configurationMenu() const { return configurationMenu_; }
    QMenu* warningsMenu() const { return warningsMenu_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void engineChanged();
    void opening();
    // This menu or one of its submenus (each a window of its own).
    bool isOwnMenu(const QObject* object) const;
    void scheduleRebuild();
    void rebuildLayoutMenu();
    void rebuildProfileMenu();
    void rebuildWorkspaceMenu();
    void rebuildConfigurationMenu();
    void rebuildWarningsMenu();
    void openAccessibilitySettings();
    // Moves the open menu back inside its screen's available area.
    void keepOnScreen();
    void quit();

    WindowManager& manager_;
    std::function<void()> quit_;
    QMenu* layoutMenu_ = nullptr;
    DisplaysMenu* displaysMenu_ = nullptr;
    QMenu* profileMenu_ = nullptr;
    QMenu* workspaceMenu_ = nullptr;
    QMenu* configurationMenu_ = nullptr;
    QMenu* warningsMenu_ = nullptr;
    bool rebuildPending_ = false;
    bool debugRevealed_ = false;
    std::vector<platform::Subscription> observers_;
};

}  // namespace mosaro::app
