#pragma once
// The window of the user guide. Its content grows here; the window itself (title,
// identifier, minimum size) is fixed. The guide needs no engine.

#include "app/windows/SceneWindow.hpp"

namespace mosaro::app {

class UserGuideWindow final : public SceneWindow {
public:
    UserGuideWindow();
    static constexpr int minimumWidth = 660;
    static constexpr int minimumHeight = 560;
};

}  // namespace mosaro::app
