#pragma once
// The window of the diagnostics report. Its content grows here; the
// window itself (title, identifier, minimum size) is fixed.

#include "app/windows/SceneWindow.hpp"

namespace mosaro {
class WindowManager;
}

namespace mosaro::app {

class DiagnosticsWindow final : public SceneWindow {
public:
    explicit DiagnosticsWindow(WindowManager& manager);
    static constexpr int minimumWidth = 760;
    static constexpr int minimumHeight = 620;

private:
    WindowManager& manager_;
};

}  // namespace mosaro::app
