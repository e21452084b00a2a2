#pragma once
// The window of the settings: general options, layouts, key bindings, window rules. Its content grows here; the
// window itself (title, identifier, minimum size) is fixed.

#include "app/windows/SceneWindow.hpp"

namespace mosaro {
class WindowManager;
}

namespace mosaro::app {

class SettingsWindow final : public SceneWindow {
public:
    explicit SettingsWindow(WindowManager& manager);
    static constexpr int minimumWidth = 640;
    static constexpr int minimumHeight = 520;

private:
    WindowManager& manager_;
};

}  // namespace mosaro::app
