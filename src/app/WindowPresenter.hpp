#pragma once
// The one way to open the application's windows from anywhere (engine commands, menus,
// onboarding, settings, diagnostics), and the opening of mosaro.conf in the user's editor.
// All members are static and used on the main thread.
//
// `openWindowAction` opens (or brings forward) the window of a scene identifier; the
// application stores it at launch, with the engine whose scheduler, configuration file,
// editor setting and desktop services the presenter uses. The presenter then looks for the
// window and raises it.

#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/WindowManager.hpp"

namespace mosaro::app {

struct WindowPresenter {
    // The engine's commands name the same scenes.
    using Scene = WindowScene;
    static constexpr std::array<Scene, 7> allScenes{Scene::onboarding, Scene::settings, Scene::cheatSheet, Scene::userGuide,
                                                    Scene::diagnostics, Scene::macSetup, Scene::about};

    static std::string_view identifier(Scene scene);
    static std::optional<Scene> scene(std::string_view identifier);

    // Set by the application at launch; empty before.
    static std::function<void(const std::string&)> openWindowAction;
    // The engine; the application sets its `presentWindow` to `present`.
    static WindowManager* manager;

    static void present(Scene scene);
    static void openConfigurationFile();
    // The first top-level window whose identifier (object name) begins with the scene's.
    static QWidget* window(Scene scene);
    static void raise(QWidget* window, Scene scene);

    // The shell command line that opens the configuration file (what is logged and run);
    // a blank editor setting opens it with the desktop's default application instead.
    static std::string editorCommandLine(std::string_view editor, const std::string& path);

    // Forgets the action, the engine and every pending look (the application's end, tests).
    static void reset();

    static constexpr int maxLooks = 20;
    static constexpr double lookInterval = 0.025;
};

}  // namespace mosaro::app
