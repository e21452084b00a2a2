#pragma once
// The application: one engine shared by everything, the delegate's launch and termination,
// the tray icon, the windows made on demand, the URL intake with its queue and gate, and the
// signals that end the run the same way the quit item does.
//
// A run: construct, `listen` (when this is the one instance), `launch`, `open` the URLs of
// the command line, then `run`, which returns after the event loop ended and the engine
// stopped.

#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/URLIntake.hpp"
#include "platform/Platform.hpp"
#include "platform/Subscription.hpp"

namespace mosaro {
class WindowManager;
}

namespace mosaro::app {

class AppDelegate;
class MenuBarExtra;
class SceneWindows;
class SignalBridge;
class URLDeliveryQueue;
class URLGate;
class URLIntakeServer;

class MosaroApp {
public:
    MosaroApp(platform::Platform platform, std::filesystem::path configDirectory);
    ~MosaroApp();
    MosaroApp(const MosaroApp&) = delete;
    MosaroApp& operator=(const MosaroApp&) = delete;

    // Takes URLs from other `mosaro` processes at `socket`.
    std::expected<void, std::string> listen(const std::filesystem::path& socket);
    // The same at the socket of the instance this start became (through its directory's
    // descriptor).
    std::expected<void, std::string> listen(const URLIntake::BecomeInstance& instance);
    // The windows' action for the presenter, the tray icon, the signal handlers, then the
    // delegate's launch steps.
    void launch();
    // URLs delivered to the application, gated in their order; false when the queue is full.
    bool open(std::vector<std::string> urls);
    // "Mosaro beenden": the engine's exit command, and the event loop ends.
    void quit();
    // The delegate's termination step (once).
    void terminate();
    // The event loop; then the termination step. The loop's exit code.
    int run();

    WindowManager& manager() { return *manager_; }
    MenuBarExtra* menuBarExtra() { return menuBarExtra_.get(); }
    URLDeliveryQueue& queue() { return *queue_; }
    SceneWindows& windows() { return *windows_; }

private:
    std::unique_ptr<WindowManager> manager_;
    std::unique_ptr<URLGate> gate_;
    std::unique_ptr<URLDeliveryQueue> queue_;
    std::unique_ptr<AppDelegate> delegate_;
    std::unique_ptr<SceneWindows> windows_;
    std::unique_ptr<MenuBarExtra> menuBarExtra_;
    std::unique_ptr<SignalBridge> signals_;
    std::unique_ptr<URLIntakeServer> intake_;
    bool launched_ = false;
    bool quitting_ = false;
};

}  // namespace mosaro::app
