#pragma once
// The menu under the tray icon. It grows into the full status menu; for now it holds what
// every run needs: the way to quit.

#include <QMenu>

#include <functional>

namespace mosaro {
class WindowManager;
}

namespace mosaro::app {

class StatusMenu final : public QMenu {
public:
    // `quit` is the application's quit ("Mosaro beenden").
    StatusMenu(WindowManager& manager, std::function<void()> quit);

private:
    WindowManager& manager_;
};

}  // namespace mosaro::app
