#pragma once
// The settings window: five tabs over the engine's configuration, in this order:
// "Allgemein", "Darstellung", "Tastenkürzel", "Programme", "Über". It opens on the first
// tab, can be enlarged but not made smaller than 640 × 520, and has no model of its own:
// every control shows what the loaded configuration holds and writes its one key.

#include "app/windows/SceneWindow.hpp"

class QTabWidget;

namespace mosaro {
class WindowManager;
}

namespace mosaro::app {

class SettingsWindow final : public SceneWindow {
public:
    explicit SettingsWindow(WindowManager& manager);
    static constexpr int minimumWidth = 640;
    static constexpr int minimumHeight = 520;

    QTabWidget* tabs() const { return tabs_; }

private:
    WindowManager& manager_;
    QTabWidget* tabs_ = nullptr;
};

}  // namespace mosaro::app
