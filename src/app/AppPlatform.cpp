#include "app/AppPlatform.hpp"

#include <QGuiApplication>
#include <QScreen>

#include "core/support/MosaroLog.hpp"

#ifdef MOSARO_HAVE_X11
#include <QAbstractEventDispatcher>
#include <QSocketNotifier>

#include <xcb/xcb.h>

#include "platform/linux/PollLoop.hpp"
#include "platform/linux/CanberraSoundService.hpp"
#include "platform/x11/X11Platform.hpp"
#endif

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
                              scheduler_,  panels_};
}

#ifdef MOSARO_HAVE_X11

namespace {

// The X11 backend on Qt's event loop. The backend is written for a poll loop of its own;
// that loop never runs by itself here: Qt's loop turns it whenever the X connection has
// data and before it goes to sleep, so the backend's events, its deferred tasks and its
// reaped children are handled in Qt's turns. The engine's own tasks are Qt timers.
class X11AppPlatform final : public AppPlatform {
public:
    static std::expected<std::unique_ptr<X11AppPlatform>, std::string> connect() {
        std::unique_ptr<X11AppPlatform> p(new X11AppPlatform);
        auto x11 = platform::x11::X11Platform::connect(p->loop_, {}, &p->scheduler_);
        if (!x11) return std::unexpected(x11.error());
        p->x11_ = std::move(*x11);
        p->attach();
        return p;
    }
    ~X11AppPlatform() override {
        QObject::disconnect(aboutToBlock_);
        events_.reset();
    }

    platform::Platform platform() override {
        auto& x = *x11_;
        return platform::Platform{x.windows(), x.displays(), x.windows(), x.keyboard(), x.pointer(), x.capture(),
                                  opener_,     processes_,  loginItem_,  sound_,       application_, scheduler_,
                                  scheduler_,  panels_};
    }
    std::string_view backendName() const override { return "X11"; }
    void settle() override {
        if (!x11_->connection().isBroken()) x11_->connection().sync();
    }

private:
    X11AppPlatform() = default;

    void attach() {
        auto& connection = x11_->connection();
        events_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection.xcb()), QSocketNotifier::Read);
        QObject::connect(events_.get(), &QSocketNotifier::activated, events_.get(), [this] { turn(); });
        // XCB reads events into its own queue while it waits for a reply; those never make
        // the socket readable again. Before Qt sleeps, they are handled, and when there were
        // any, Qt looks around once more (their handlers may have started timers).
        if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
            aboutToBlock_ = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, events_.get(), [this] {
                if (turn()) QAbstractEventDispatcher::instance()->wakeUp();
            });
        }
        connection.setBrokenHandler([this] {
            events_->setEnabled(false);
            application_.requestTermination();
        });
    }
    // One turn of the backend's loop without waiting; true when X events were handled.
    bool turn() {
        const bool handled = x11_->connection().dispatch();
        loop_.runOnce(platform::Duration(0));
        return handled;
    }

    platform::PollLoop loop_;
    std::unique_ptr<platform::x11::X11Platform> x11_;
    platform::CanberraSoundService sound_;
    std::unique_ptr<QSocketNotifier> events_;
    QMetaObject::Connection aboutToBlock_;
};

}  // namespace

bool AppPlatform::chooseQtPlatform() {
    const QByteArray chosen = qgetenv("QT_QPA_PLATFORM");
    if (!chosen.isEmpty() && !chosen.startsWith("xcb")) return false;
    // A display named but unreachable fails here just as a missing one does; the reason is
    // logged once, when the backend tries the same display in `create`.
    xcb_connection_t* probe = xcb_connect(nullptr, nullptr);
    const bool reachable = xcb_connection_has_error(probe) == 0;
    xcb_disconnect(probe);
    if (reachable) return false;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return true;
}

std::unique_ptr<AppPlatform> AppPlatform::create() {
    auto x11 = X11AppPlatform::connect();
    if (x11) {
        MosaroLog::windows.info("running on the X11 display");
        return std::move(*x11);
    }
    MosaroLog::windows.error("no X11 display (" + x11.error() + ") \u2014 running on the in-memory desktop");
    return std::make_unique<SimulatedAppPlatform>();
}

#else

bool AppPlatform::chooseQtPlatform() {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return false;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return true;
}

std::unique_ptr<AppPlatform> AppPlatform::create() {
    MosaroLog::windows.notice("no X11 backend in this build \u2014 running on the in-memory desktop");
    return std::make_unique<SimulatedAppPlatform>();
}

#endif

}  // namespace mosaro::app
