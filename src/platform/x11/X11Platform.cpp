#include "platform/x11/X11Platform.hpp"

#include <fmt/format.h>

#include "core/support/MosaroLog.hpp"

namespace mosaro::platform::x11 {

namespace {

// How long the server must have told nothing new before the desktop is read ahead: past a
// window manager's storm of notices (hiding or showing many windows), well before the
// user's next key.
constexpr Duration readAheadQuiet{0.03};

}  // namespace

std::expected<std::unique_ptr<X11Platform>, std::string> X11Platform::connect(PollLoop& loop, const std::string& displayName,
                                                                             Scheduler* timers) {
    auto connection = X11Connection::open(displayName);
    if (!connection) return std::unexpected(connection.error());
    std::unique_ptr<X11Platform> p(new X11Platform(loop));
    p->connection_ = std::move(*connection);
    p->desktop_ = std::make_unique<X11Desktop>(*p->connection_);
    p->windows_ = std::make_unique<X11WindowService>(*p->desktop_);
    p->displays_ = std::make_unique<X11DisplayService>(*p->desktop_);
    p->keyboard_ = std::make_unique<X11KeyboardService>(*p->connection_, timers ? *timers : loop);
    p->pointer_ = std::make_unique<X11PointerService>(*p->desktop_);
    p->capture_ = std::make_unique<X11CaptureService>(*p->desktop_, *p->windows_, timers ? *timers : loop);
    p->connection_->attach(loop);
    p->desktop_->readAheadWhenQuiet(timers ? *timers : loop, loop, readAheadQuiet);
    p->windows_->askAgainWith(timers ? *timers : loop);
    // What an earlier run hid and could not show again (it was killed) is shown first.
    if (auto n = p->windows_->bringBackHiddenWindows(); n > 0)
        MosaroLog::windows.notice(fmt::format("{} window(s) hidden by an earlier run shown again", n));
    return p;
}

X11Platform::~X11Platform() {
    // Services first (they release grabs and selections), the connection last.
    capture_.reset();
    pointer_.reset();
    keyboard_.reset();
    displays_.reset();
    windows_.reset();
    desktop_.reset();
    if (connection_) connection_->flush();
    connection_.reset();
}

Platform X11Platform::platform(const SystemServices& system) {
    return Platform{*windows_, *displays_, *windows_, *keyboard_, *pointer_, *capture_, system.opener, system.processes,
                    system.loginItem, system.sound, system.application, loop_, loop_, system.panels};
}

}  // namespace mosaro::platform::x11
