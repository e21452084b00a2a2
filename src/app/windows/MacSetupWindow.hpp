#pragma once
// The window of the setup assistant. Its content grows here; the
// window itself (title, identifier, minimum size) is fixed.

#include "app/windows/SceneWindow.hpp"

namespace mosaro {
class WindowManager;
}

namespace mosaro::app {

class MacSetupWindow final : public SceneWindow {
public:
    explicit MacSetupWindow(WindowManager& manager);
    static constexpr int minimumWidth = 560;
    static constexpr int minimumHeight = 620;

private:
    WindowManager& manager_;
};

}  // namespace mosaro::app
