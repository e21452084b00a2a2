#include "app/WindowPresenter.hpp"

#include <QApplication>
#include <QGuiApplication>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>

#include <fmt/format.h>

#include "core/config/ConfigEditorCommand.hpp"
#include "core/config/ConfigLocation.hpp"
#include "core/support/MosaroLog.hpp"
#include "core/support/Text.hpp"
#include "engine/CommandExecutor.hpp"
#include "engine/WindowManager.hpp"

namespace mosaro::app {

std::function<void(const std::string&)> WindowPresenter::openWindowAction;
WindowManager* WindowPresenter::manager = nullptr;

namespace {

// The looks still waiting for a window, by a running number.
std::map<std::uint64_t, platform::Subscription>& pendingLooks() {
    static std::map<std::uint64_t, platform::Subscription> looks;
    return looks;
}
std::uint64_t nextLook = 1;

void look(WindowPresenter::Scene scene, std::uint64_t id, int done) {
    pendingLooks().erase(id);
    if (QWidget* window = WindowPresenter::window(scene)) {
        WindowPresenter::raise(window, scene);
        return;
    }
    if (!WindowPresenter::manager) return;
    const bool lastSleep = done + 1 >= WindowPresenter::maxLooks;
    pendingLooks()[id] = WindowPresenter::manager->platform().scheduler.schedule(
        platform::Duration(WindowPresenter::lookInterval), [scene, id, done, lastSleep] {
            if (lastSleep) {
                pendingLooks().erase(id);
                MosaroLog::windows.error(fmt::format("{}: no window appeared after openWindow", WindowPresenter::identifier(scene)));
                return;
            }
            look(scene, id, done + 1);
        });
}

// Runs the editor's command line as the engine runs the command lines of key bindings; kept
// for the run so that a failure that comes in later is still logged.
std::unique_ptr<CommandExecutor>& editorRunner() {
    static std::unique_ptr<CommandExecutor> runner;
    return runner;
}

}  // namespace

std::string_view WindowPresenter::identifier(Scene scene) {
    switch (scene) {
        case Scene::onboarding: return "mosaro.onboarding";
        case Scene::settings: return "mosaro.settings";
        case Scene::cheatSheet: return "mosaro.cheatsheet";
        case Scene::userGuide: return "mosaro.userguide";
        case Scene::diagnostics: return "mosaro.diagnostics";
        case Scene::macSetup: return "mosaro.macsetup";
        case Scene::about: return "mosaro.about";
    }
    return {};
}

std::optional<WindowPresenter::Scene> WindowPresenter::scene(std::string_view identifier) {
    for (const Scene s : allScenes)
        if (WindowPresenter::identifier(s) == identifier) return s;
    return std::nullopt;
}

void WindowPresenter::present(Scene scene) {
    const std::string id(identifier(scene));
    if (!openWindowAction) {
        MosaroLog::windows.error(id + ": openWindow action missing \u2014 window cannot be opened");
        return;
    }
    openWindowAction(id);
    look(scene, nextLook++, 0);
}

QWidget* WindowPresenter::window(Scene scene) {
    const QString prefix = QString::fromUtf8(identifier(scene).data(), static_cast<qsizetype>(identifier(scene).size()));
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // A closed window waits for its deletion: it is gone for everyone else.
        if (!widget->isVisible() && widget->testAttribute(Qt::WA_DeleteOnClose) && widget->testAttribute(Qt::WA_WState_ExplicitShowHide))
            continue;
        const QString name = widget->objectName();
        if (!name.isEmpty() && name.startsWith(prefix)) return widget;
    }
    return nullptr;
}

void WindowPresenter::raise(QWidget* window, Scene scene) {
    // Opened from another desktop, the window comes to the one the user is looking at
    // instead of taking the user to the desktop it was left on.
    if (manager && window->isVisible()) manager->platform().windows.moveToCurrentDesktop(platform::ElementRef{window->winId()});
    if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
    const bool active = QGuiApplication::applicationState() == Qt::ApplicationActive;
    MosaroLog::windows.info(fmt::format("{}: window raised, app active: {}", identifier(scene), active));
}

std::string WindowPresenter::editorCommandLine(std::string_view editor, const std::string& path) {
    if (text::isBlank(editor)) return "xdg-open " + ConfigEditorCommand::shellQuoted(path);
    return ConfigEditorCommand::command(editor, path);
}

void WindowPresenter::openConfigurationFile() {
    // The file the engine reads (the standard one outside of tests).
    const auto file = manager ? manager->configFile() : ConfigLocation::configFile();
    const std::string path = file.string();
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        // Written as the engine writes it at start; a failure is the editor's to report.
        if (file.lexically_normal() == ConfigLocation::configFile().lexically_normal())
            (void)ConfigLocation::createDefaultConfigIfNeeded();
        else
            (void)ConfigLocation::createDefaultConfigIfNeeded(file.parent_path());
    }
    const std::string editor = manager ? manager->configEditorCommand() : std::string();
    const std::string line = editorCommandLine(editor, path);
    MosaroLog::config.info("opening configuration with: " + line);
    if (!manager) return;
    auto& services = manager->platform();
    if (text::isBlank(editor)) {
        // The desktop's default application for the file, started without a shell.
        if (!services.opener.openPath(path)) MosaroLog::dispatch.error("exec could not start '" + line + "': no opener");
        return;
    }
    // The setting is the user's own command-line fragment: their login shell runs it.
    if (!editorRunner()) editorRunner() = std::make_unique<CommandExecutor>(services.processes);
    editorRunner()->run(line);
}

void WindowPresenter::reset() {
    openWindowAction = {};
    manager = nullptr;
    editorRunner().reset();
    pendingLooks().clear();
}

}  // namespace mosaro::app
