/*
 * Makes the application's windows on demand and keeps guarded pointers to the ones it made. `open`
 * maps an identifier to a scene, asks WindowPresenter for that scene's existing window, makes one
 * only if there is none, and then shows it.
 */
#include "app/SceneWindows.hpp"

#include "app/windows/AboutWindow.hpp"
#include "app/windows/CheatSheetWindow.hpp"
#include "app/windows/DiagnosticsWindow.hpp"
#include "app/windows/MacSetupWindow.hpp"
#include "app/windows/OnboardingWindow.hpp"
#include "app/windows/SettingsWindow.hpp"
#include "app/windows/UserGuideWindow.hpp"
#include "core/support/MosaroLog.hpp"

namespace mosaro::app {

SceneWindows::~SceneWindows() {
    // A QPointer turns null when its window is deleted elsewhere, and deleting null does nothing.
    for (auto& window : made_) delete window.data();
}

QWidget* SceneWindows::make(WindowPresenter::Scene scene) {
    using Scene = WindowPresenter::Scene;
    switch (scene) {
        case Scene::onboarding: return new OnboardingWindow(manager_);
        case Scene::settings: return new SettingsWindow(manager_);
        case Scene::cheatSheet: return new CheatSheetWindow(manager_);
        case Scene::userGuide: return new UserGuideWindow();
        case Scene::diagnostics: return new DiagnosticsWindow(manager_);
        case Scene::macSetup: return new MacSetupWindow(manager_);
        case Scene::about: return new AboutWindow();
    }
    // Reached only for a value outside the enumeration.
    return nullptr;
}

void SceneWindows::open(const std::string& identifier) {
    const auto scene = WindowPresenter::scene(identifier);
    if (!scene) {
        MosaroLog::windows.error(identifier + ": no such window");
        return;
    }
    QWidget* window = WindowPresenter::window(*scene);
    if (!window) {
        // Entries whose window is already destroyed are dropped here, so the list does not grow
        // with every reopen.
        std::erase_if(made_, [](const QPointer<QWidget>& w) { return w.isNull(); });
        window = make(*scene);
        made_.emplace_back(window);
    }
    window->show();
}

}  // namespace mosaro::app
