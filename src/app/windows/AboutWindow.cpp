#include "app/windows/AboutWindow.hpp"

namespace mosaro::app {

AboutWindow::AboutWindow() : SceneWindow(WindowPresenter::Scene::about, QStringLiteral("Über Mosaro")) {
    setFixedWidth(fixedWidth);
    adjustSize();
}

}  // namespace mosaro::app
