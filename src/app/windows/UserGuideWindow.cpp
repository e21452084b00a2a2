#include "app/windows/UserGuideWindow.hpp"

namespace mosaro::app {

UserGuideWindow::UserGuideWindow() : SceneWindow(WindowPresenter::Scene::userGuide, QStringLiteral("Mosaro — Anleitung")) {
    setMinimumSize(minimumWidth, minimumHeight);
    resize(minimumWidth, minimumHeight);
}

}  // namespace mosaro::app
