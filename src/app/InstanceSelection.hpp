#pragma once
// One Mosaro per X display, decided on the X server itself, where every client of the
// display sees it: the instance owns the selection _MOSARO_S<screen> (as a window manager
// owns WM_S<screen>) through a small window that is never mapped. The private directory
// (URLIntake.hpp) cannot promise this alone: a start in another environment (without
// XDG_RUNTIME_DIR, with another one, or after the directory was removed) looks into a
// directory where no instance lives. The server gives up the selection when the owner's
// connection ends, also when the owner is killed, so a dead instance never blocks the next.
//
// Nothing here uses Qt: the `mosaro` command asks before it loads the application.

#include <xcb/xcb.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/URLIntake.hpp"

namespace mosaro::app {

class InstanceSelection {
public:
    enum class State {
        noDisplay,  // no X server to ask: the private directory alone decides
        free,       // nobody owns it
        owned,      // another client owns it: an instance runs on this display
    };

    // The selection's name for a screen.
    static std::string name(int screen);

    // Who owns the selection of the screen of `display` (nullptr: $DISPLAY) now.
    static State probe(const char* display = nullptr);

    // Takes the selection for this process unless someone owns it, with a timestamp of the
    // server, as one step under a grab of the server (of two starts at once, one gets it),
    // and announces it on the root window (an ICCCM MANAGER message). The selection stays
    // ours while the returned object lives.
    struct Acquired {
        State state = State::noDisplay;                // free: taken by `selection`
        std::unique_ptr<InstanceSelection> selection;  // only when taken
    };
    static Acquired acquire(const char* display = nullptr);

    // What becomes of a start that URLIntake::start let go on (it took the lock of its private
    // directory, or found none it could use) when the selection of the display is `state`:
    // with the selection owned, another instance runs on this display, in an environment this
    // start cannot see into. The start then finishes with status 1 and a German line: a plain
    // start says that Mosaro already runs; URLs are not handed to anyone.
    static std::optional<URLIntake::Finished> verdict(const URLIntake::Start& start, const std::vector<std::string>& urls,
                                                      State state);

    ~InstanceSelection();
    InstanceSelection(const InstanceSelection&) = delete;
    InstanceSelection& operator=(const InstanceSelection&) = delete;

private:
    InstanceSelection(xcb_connection_t* connection, xcb_window_t window) : connection_(connection), window_(window) {}
    xcb_connection_t* connection_;
    xcb_window_t window_;
};

}  // namespace mosaro::app
