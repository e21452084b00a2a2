#pragma once
// The window of the key-binding cheat sheet with its lookup mode. Its content grows here; the
// window itself (title, identifier, minimum size) is fixed.

#include "app/windows/SceneWindow.hpp"

namespace mosaro {
class WindowManager;
}

namespace mosaro::app {

class CheatSheetWindow final : public SceneWindow {
public:
    explicit CheatSheetWindow(WindowManager& manager);
    static constexpr int minimumWidth = 560;
    static constexpr int minimumHeight = 520;

private:
    WindowManager& manager_;
};

}  // namespace mosaro::app
