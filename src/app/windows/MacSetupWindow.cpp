#include "app/windows/MacSetupWindow.hpp"

namespace mosaro::app {

MacSetupWindow::MacSetupWindow(WindowManager& manager)
    : SceneWindow(WindowPresenter::Scene::macSetup, QStringLiteral("Mosaro — Mac-Einrichtung")), manager_(manager) {
    setMinimumSize(minimumWidth, minimumHeight);
    resize(minimumWidth, minimumHeight);
}

}  // namespace mosaro::app
