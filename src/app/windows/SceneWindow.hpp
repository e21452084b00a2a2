#pragma once
// A window of one of the application's scenes: a top-level widget whose object name is the
// scene's identifier (the presenter finds it by that), with the scene's title and size
// rule. Closing it destroys it; the presenter makes a new one the next time.

#include <QWidget>

#include "app/WindowPresenter.hpp"

namespace mosaro::app {

class SceneWindow : public QWidget {
public:
    SceneWindow(WindowPresenter::Scene scene, const QString& title);
    WindowPresenter::Scene scene() const { return scene_; }

private:
    WindowPresenter::Scene scene_;
};

}  // namespace mosaro::app
