#pragma once
// The About window: 440 points wide, as tall as its content. Its content grows here; it
// needs no engine.

#include "app/windows/SceneWindow.hpp"

namespace mosaro::app {

class AboutWindow final : public SceneWindow {
public:
    AboutWindow();
    static constexpr int fixedWidth = 440;
};

}  // namespace mosaro::app
