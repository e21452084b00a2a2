#include "app/AppPlatform.hpp"

#include <QGuiApplication>
#include <QScreen>

#include "core/support/MosaroLog.hpp"

namespace mosaro::app {

SimulatedAppPlatform::SimulatedAppPlatform() {
    Rect frame{0, 0, 1440, 900};
    if (auto* screen = QGuiApplication::primaryScreen()) {
        const QRect g = screen->geometry();
        if (g.width() > 0 && g.height() > 0) frame = {0, 0, static_cast<double>(g.width()), static_cast<double>(g.height())};
    }
    desktop_.setScreens({platform::sim::SimDesktop::screen(frame, "Bildschirm")}, false);
}

platform::Platform SimulatedAppPlatform::platform() {
    auto sim = desktop_.platform();
    return platform::Platform{sim.windows, sim.displays, sim.workspace, sim.keyboard, sim.pointer,  sim.capture,
                              opener_,     processes_,    loginItem_,    sim.sound, application_, scheduler_,
                              scheduler_};
}

std::unique_ptr<AppPlatform> AppPlatform::create() {
    MosaroLog::windows.notice("no X11 backend in this build \u2014 running on the in-memory desktop");
    return std::make_unique<SimulatedAppPlatform>();
}

}  // namespace mosaro::app
