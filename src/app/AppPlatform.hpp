#pragma once
// The platform bundle the application runs on. The services of the desktop come from the
// X11 backend when this build has it and a display is there, else from the in-memory
// desktop (an empty desktop with one screen: the application runs, but has no other
// windows to manage). Time, the task queue, child processes, the opener and quitting are
// always the application's own, on Qt's event loop, and the login item is always the
// session's autostart entry.

#include <memory>
#include <string_view>

#include "app/QtApplicationService.hpp"
#include "app/QtOpener.hpp"
#include "app/QtScheduler.hpp"
#include "app/XdgAutostartLoginItem.hpp"
#include "app/overlays/QtPanelService.hpp"
#include "platform/Platform.hpp"
#include "platform/linux/PosixProcessService.hpp"
#include "platform/sim/SimDesktop.hpp"

namespace mosaro::app {

class AppPlatform {
public:
    virtual ~AppPlatform() = default;
    AppPlatform(const AppPlatform&) = delete;
    AppPlatform& operator=(const AppPlatform&) = delete;

    virtual platform::Platform platform() = 0;
    virtual std::string_view backendName() const = 0;
    // After the engine has stopped: waits until the desktop has taken every request (the
    // windows given back) before the process ends.
    virtual void settle() {}
    QtScheduler& scheduler() { return scheduler_; }

    // The real desktop when possible, else the in-memory one; says which in the log.
    static std::unique_ptr<AppPlatform> create();
    // Before Qt starts: without an X display to connect to (none named, or the one named
    // unreachable), Qt's X platform plugin would abort the process; Qt then draws offscreen
    // instead and `create` falls back to the in-memory desktop. A platform the user chose
    // through QT_QPA_PLATFORM other than X's is left alone. True when it chose offscreen.
    static bool chooseQtPlatform();

protected:
    AppPlatform() = default;
    QtScheduler scheduler_;
    QtApplicationService application_;
    platform::PosixProcessService processes_{scheduler_};
    QtOpener opener_;
    XdgAutostartLoginItem loginItem_{XdgAutostartLoginItem::defaultDirectory(), application_.executablePath()};
    // The overlays are drawn by Qt on either desktop.
    QtPanelService panels_;
};

// The in-memory desktop on Qt's event loop.
class SimulatedAppPlatform final : public AppPlatform {
public:
    SimulatedAppPlatform();
    platform::Platform platform() override;
    std::string_view backendName() const override { return "in-memory desktop"; }
    platform::sim::SimDesktop& desktop() { return desktop_; }

private:
    // The desktop's own deferred callbacks (frame observers, captures, finished children)
    // wait on this clock, which nothing advances: the empty desktop produces none.
    platform::sim::VirtualClock desktopClock_;
    platform::sim::SimDesktop desktop_{desktopClock_};
};

}  // namespace mosaro::app
