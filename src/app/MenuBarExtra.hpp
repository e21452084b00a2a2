#pragma once
// The application's permanent presence: the tray icon, drawn from the engine's state (the
// layout glyph while tiling is on and permitted, the pause bars otherwise) and redrawn the
// moment tiling, the permission or the configured layout changes; its menu is the status
// menu. Without a tray host the application runs on without an icon.

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

#include "app/StatusBarIcon.hpp"
#include "platform/Subscription.hpp"

class QSystemTrayIcon;

namespace mosaro {
class WindowManager;
}

namespace mosaro::app {

class StatusMenu;

class MenuBarExtra final : public QObject {
public:
    MenuBarExtra(WindowManager& manager, std::function<void()> quit);
    ~MenuBarExtra() override;

    StatusBarIcon::Appearance appearance() const { return appearance_; }
    QSystemTrayIcon& tray() { return *tray_; }
    StatusMenu& menu() { return *menu_; }

private:
    void refresh();

    WindowManager& manager_;
    std::unique_ptr<StatusMenu> menu_;
    QSystemTrayIcon* tray_ = nullptr;
    StatusBarIcon::Appearance appearance_ = StatusBarIcon::Appearance::paused;
    std::vector<platform::Subscription> observers_;
};

}  // namespace mosaro::app
