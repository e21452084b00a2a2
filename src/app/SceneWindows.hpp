#pragma once
// The application's seven windows, made on demand: opening a scene brings its window
// forward when it exists and makes a new one otherwise. None is made at launch. This is the
// open-window action the presenter calls.

#include <QPointer>
#include <QWidget>

#include <string>
#include <vector>

#include "app/WindowPresenter.hpp"

namespace mosaro {
class WindowManager;
}

namespace mosaro::app {

class SceneWindows {
public:
    explicit SceneWindows(WindowManager& manager) : manager_(manager) {}
    ~SceneWindows();  // the windows still open go with it
    SceneWindows(const SceneWindows&) = delete;
    SceneWindows& operator=(const SceneWindows&) = delete;

    void open(const std::string& identifier);
    // A new window of the scene (not shown).
    QWidget* make(WindowPresenter::Scene scene);

private:
    WindowManager& manager_;
    std::vector<QPointer<QWidget>> made_;
};

}  // namespace mosaro::app
