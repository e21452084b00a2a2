#include "app/StatusMenu.hpp"

#include <QAction>

namespace mosaro::app {

StatusMenu::StatusMenu(WindowManager& manager, std::function<void()> quit) : manager_(manager) {
    QAction* quitAction = addAction(QStringLiteral("Mosaro beenden"));
    quitAction->setObjectName(QStringLiteral("quit"));
    quitAction->setShortcut(QKeySequence(QKeySequence::Quit));
    connect(quitAction, &QAction::triggered, this, [quit = std::move(quit)] { quit(); });
}

}  // namespace mosaro::app
