#include "app/windows/SettingsWindow.hpp"

namespace mosaro::app {

SettingsWindow::SettingsWindow(WindowManager& manager)
    : SceneWindow(WindowPresenter::Scene::settings, QStringLiteral("Mosaro — Einstellungen")), manager_(manager) {
    setMinimumSize(minimumWidth, minimumHeight);
    resize(minimumWidth, minimumHeight);
}

}  // namespace mosaro::app
