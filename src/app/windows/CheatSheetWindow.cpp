#include "app/windows/CheatSheetWindow.hpp"

namespace mosaro::app {

CheatSheetWindow::CheatSheetWindow(WindowManager& manager)
    : SceneWindow(WindowPresenter::Scene::cheatSheet, QStringLiteral("Keybindings")), manager_(manager) {
    setMinimumSize(minimumWidth, minimumHeight);
    resize(minimumWidth, minimumHeight);
}

}  // namespace mosaro::app
