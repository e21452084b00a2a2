/*
 * Owns the engine and everything built on it. The URL queue passes each URL to the gate, which
 * acts on the manager. launch installs the presenter hooks, the tray icon and the signal bridge.
 * The quit item and the signals both go through quit, which drops pending URLs, sends the engine's
 * exit command and ends the event loop. run then performs the delegate's termination step. The
 * destructor releases the members that use the manager before the manager itself.
 */
#include "app/MosaroApp.hpp"

#include <QApplication>

#include <fmt/format.h>

#include "app/AppDelegate.hpp"
#include "app/MenuBarExtra.hpp"
#include "app/SceneWindows.hpp"
#include "app/SignalBridge.hpp"
#include "app/URLDeliveryQueue.hpp"
#include "app/URLGate.hpp"
#include "app/URLIntakeServer.hpp"
#include "app/WindowPresenter.hpp"
#include "core/support/MosaroLog.hpp"
#include "engine/WindowManager.hpp"

namespace mosaro::app {

// Member order matters: the queue's callback reaches `gate_`, which is built before it, and the
// gate, delegate and windows all hold the manager built first.
MosaroApp::MosaroApp(platform::Platform platform, std::filesystem::path configDirectory)
    : manager_(std::make_unique<WindowManager>(platform, std::move(configDirectory))),
      gate_(std::make_unique<URLGate>(*manager_)),
      queue_(std::make_unique<URLDeliveryQueue>(platform.clock, platform.scheduler,
                                                [this](const std::string& url) { gate_->handle(url); })),
      delegate_(std::make_unique<AppDelegate>(*manager_)),
      windows_(std::make_unique<SceneWindows>(*manager_)) {}

MosaroApp::~MosaroApp() {
    if (launched_) terminate();
    // The intake goes first since it feeds the queue. The presenter's static hooks point into
    // `windows_` and `manager_`, so they are cleared before those members go.
    intake_.reset();
    signals_.reset();
    WindowPresenter::reset();
    menuBarExtra_.reset();
    windows_.reset();
    delegate_.reset();
    queue_.reset();
    gate_.reset();
    manager_.reset();
}

std::expected<void, std::string> MosaroApp::listen(const std::filesystem::path& socket) {
    intake_ = std::make_unique<URLIntakeServer>(*queue_);
    auto listening = intake_->listen(socket);
    // On failure no half-set-up server is kept, and the error is passed on unchanged.
    if (!listening) intake_.reset();
    return listening;
}

std::expected<void, std::string> MosaroApp::listen(const URLIntake::BecomeInstance& instance) {
    intake_ = std::make_unique<URLIntakeServer>(*queue_);
    auto listening = intake_->listen(instance.directory.fd.get(), instance.socketName, instance.socket);
    if (!listening) intake_.reset();
    return listening;
}

void MosaroApp::launch() {
    launched_ = true;
    // Static hooks of the presenter that point at this app's manager and windows, until the
    // destructor resets them.
    WindowPresenter::manager = manager_.get();
    WindowPresenter::openWindowAction = [this](const std::string& identifier) { windows_->open(identifier); };
    manager_->presentWindow = [](WindowScene scene) { WindowPresenter::present(scene); };
    menuBarExtra_ = std::make_unique<MenuBarExtra>(*manager_, [this] { quit(); });
    signals_ = std::make_unique<SignalBridge>([this](int signal) {
        MosaroLog::windows.info(fmt::format("signal {} \u2014 quitting", signal));
        quit();
    });
    delegate_->applicationDidFinishLaunching();
}

bool MosaroApp::open(std::vector<std::string> urls) { return queue_->deliver(std::move(urls)); }

void MosaroApp::quit() {
    // A second signal or a second click while quitting does nothing.
    if (quitting_) return;
    quitting_ = true;
    // Switches still queued would only keep the window manager busy while the windows are
    // being shown again.
    if (auto dropped = queue_->pending(); dropped > 0) {
        queue_->clear();
        MosaroLog::dispatch.info(fmt::format("quitting \u2014 {} queued URL(s) dropped", dropped));
    }
    // The exit command is sent as if from the status menu, also when a signal started the quit.
    manager_->perform(Command::exit(), OperationSource::statusMenu);
    // The exit command asks for termination itself; asking again costs nothing and ends the
    // loop whatever the command did.
    manager_->platform().application.requestTermination();
}

void MosaroApp::terminate() {
    if (delegate_) delegate_->applicationWillTerminate();
}

int MosaroApp::run() {
    // Returns once the queued quit from requestTermination has run.
    const int status = QApplication::exec();
    terminate();
    return status;
}

}  // namespace mosaro::app
