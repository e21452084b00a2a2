#include "app/windows/AboutWindow.hpp"

#include <QVBoxLayout>

#include "app/settings/AboutView.hpp"

namespace mosaro::app {

AboutWindow::AboutWindow() : SceneWindow(WindowPresenter::Scene::about, QStringLiteral("Über Mosaro")) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    view_ = new AboutView(this);
    column->addWidget(view_);
    // As tall as the page is at this width (its description wraps).
    setFixedWidth(fixedWidth);
    setFixedHeight(column->hasHeightForWidth() ? column->totalHeightForWidth(fixedWidth) : column->totalSizeHint().height());
}

}  // namespace mosaro::app
