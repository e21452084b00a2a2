#pragma once
// The About window: the About page, 440 points wide and as tall as its content; it never
// scrolls. It needs no engine.

#include "app/windows/SceneWindow.hpp"

namespace mosaro::app {

class AboutView;

class AboutWindow final : public SceneWindow {
public:
    AboutWindow();
    static constexpr int fixedWidth = 440;
    AboutView* view() const { return view_; }

private:
    AboutView* view_ = nullptr;
};

}  // namespace mosaro::app
