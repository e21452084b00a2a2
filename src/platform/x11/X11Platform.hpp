#pragma once
// The X11 backend as one object: a connection to the X display, the desktop cache and every
// service that talks to the X server, attached to a main loop. The smaller system services
// (opener, processes, login item, sound, this application) and the overlay panels are not
// X's business; the program hands them in when it asks for the platform bundle.

#include <expected>
#include <memory>
#include <string>

#include "platform/Platform.hpp"
#include "platform/linux/PollLoop.hpp"
#include "platform/x11/X11CaptureService.hpp"
#include "platform/x11/X11Connection.hpp"
#include "platform/x11/X11Desktop.hpp"
#include "platform/x11/X11DisplayService.hpp"
#include "platform/x11/X11KeyboardService.hpp"
#include "platform/x11/X11WindowService.hpp"

namespace mosaro::platform::x11 {

class X11Platform {
public:
    // Connects to `displayName` (empty: $DISPLAY) and attaches to `loop`, which must outlive
    // the platform. The error says why there is no X display to work with. `timers` (the
    // loop when none) runs the services' short timers and takes the captures that finish on
    // another thread, for a program whose loop turns the poll loop only when there is X
    // traffic (a task posted to the poll loop would wait for the next X event).
    static std::expected<std::unique_ptr<X11Platform>, std::string> connect(PollLoop& loop, const std::string& displayName = {},
                                                                            Scheduler* timers = nullptr);
    ~X11Platform();

    struct SystemServices {
        Opener& opener;
        ProcessService& processes;
        LoginItemService& loginItem;
        SoundService& sound;
        ApplicationService& application;
        PanelService& panels;
    };
    Platform platform(const SystemServices& system);

    X11Connection& connection() { return *connection_; }
    X11Desktop& desktop() { return *desktop_; }
    X11WindowService& windows() { return *windows_; }
    X11DisplayService& displays() { return *displays_; }
    X11KeyboardService& keyboard() { return *keyboard_; }
    X11PointerService& pointer() { return *pointer_; }
    X11CaptureService& capture() { return *capture_; }
    PollLoop& loop() { return loop_; }

private:
    explicit X11Platform(PollLoop& loop) : loop_(loop) {}

    PollLoop& loop_;
    std::unique_ptr<X11Connection> connection_;
    std::unique_ptr<X11Desktop> desktop_;
    std::unique_ptr<X11WindowService> windows_;
    std::unique_ptr<X11DisplayService> displays_;
    std::unique_ptr<X11KeyboardService> keyboard_;
    std::unique_ptr<X11PointerService> pointer_;
    std::unique_ptr<X11CaptureService> capture_;
};

}  // namespace mosaro::platform::x11
