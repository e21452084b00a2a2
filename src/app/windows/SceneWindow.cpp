/*
 * Sets up each scene window as a parentless top-level window, with the scene's identifier as its
 * object name, its title, and deletion on close.
 */
#include "app/windows/SceneWindow.hpp"

namespace mosaro::app {

SceneWindow::SceneWindow(WindowPresenter::Scene scene, const QString& title) : QWidget(nullptr, Qt::Window), scene_(scene) {
    const auto id = WindowPresenter::identifier(scene);
    setObjectName(QString::fromUtf8(id.data(), static_cast<qsizetype>(id.size())));
    setWindowTitle(title);
    setAttribute(Qt::WA_DeleteOnClose);
}

}  // namespace mosaro::app
