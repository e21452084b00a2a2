#include "app/windows/DiagnosticsWindow.hpp"

namespace mosaro::app {

DiagnosticsWindow::DiagnosticsWindow(WindowManager& manager)
    : SceneWindow(WindowPresenter::Scene::diagnostics, QStringLiteral("Mosaro — Diagnose")), manager_(manager) {
    setMinimumSize(minimumWidth, minimumHeight);
    resize(minimumWidth, minimumHeight);
}

}  // namespace mosaro::app
