#pragma once
// A private X display: Xvfb on a free display number (it picks one itself and tells us
// through -displayfd) with one of the window managers users run beside Mosaro, each in the
// configuration its Debian package ships (key bindings, panels and toolbars included) and
// with a home folder of its own. Used by the X11 tests and the X11 benchmark; free of any
// test framework.

#include <sys/types.h>
#include <xcb/xcb.h>

#include <csignal>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/support/Geometry.hpp"

namespace mosaro::testing {

// A child process started without a shell, its standard input and output on pipes.
class ChildProcess {
public:
    struct Options {
        std::vector<std::string> environment;  // NAME=value entries added to ours
        int passDescriptor = -1;               // handed to the child as descriptor 3
        bool quiet = false;                    // standard error to /dev/null
        bool ownGroup = false;                 // a process group of its own, stopped as a whole
    };
    static std::expected<std::unique_ptr<ChildProcess>, std::string> start(const std::vector<std::string>& argv,
                                                                            const Options& options);
    static std::expected<std::unique_ptr<ChildProcess>, std::string> start(const std::vector<std::string>& argv) {
        return start(argv, Options{});
    }
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    int outputDescriptor() const { return stdout_; }
    // Reads what the child has written so far (never blocks).
    void readAvailable();
    const std::vector<std::string>& lines() const { return lines_; }
    bool hasLine(const std::string& line) const;
    // The first line starting with `prefix`, from `from` on.
    std::optional<std::string> lineStartingWith(const std::string& prefix, std::size_t from = 0) const;
    void write(const std::string& text);
    // Sends `signal` and reaps the child (SIGKILL after a grace period).
    void stop(int signal = SIGTERM);
    // Whether the child has ended; reaps it when it has.
    bool hasExited();
    int exitStatus() const { return status_; }

private:
    ChildProcess() = default;
    pid_t pid_ = -1;
    int stdin_ = -1;
    int stdout_ = -1;
    std::string pending_;
    std::vector<std::string> lines_;
    bool ownGroup_ = false;
    bool reaped_ = false;
    int status_ = 0;
};

// Fresh reads from the server over a connection of the test's own, for checking what the
// backend did (the backend's caches are not trusted here).
class XProbe {
public:
    explicit XProbe(const std::string& display);
    ~XProbe();
    xcb_connection_t* xcb() const { return connection_; }
    xcb_window_t root() const { return root_; }
    xcb_atom_t atom(const std::string& name);
    // Waits until the server has handled every request of this connection (a round trip).
    void sync();
    // The outer frame (with _NET_FRAME_EXTENTS) in root coordinates.
    std::optional<Rect> frame(xcb_window_t window);
    std::optional<std::vector<std::uint32_t>> cardinals(xcb_window_t window, const std::string& property);
    bool isIconic(xcb_window_t window);
    xcb_window_t activeWindow();
    bool exists(xcb_window_t window);
    std::vector<xcb_window_t> clients();
    std::string className(xcb_window_t window);
    // The work area of the current desktop (_NET_WORKAREA), when the window manager sets one.
    std::optional<Rect> workArea();
    // Whether a compositing manager owns _NET_WM_CM_S0.
    bool hasCompositor();

private:
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
};

// `standIn`: the tests' own frameless window manager, which drops the first requests to show a
// window it took in iconic (tests/x11/programs/StandInWindowManager.cpp); `standInDropsTwo`:
// the same, which drops the first two requests to show such a window however late they come.
enum class WindowManagerKind { none, openbox, openboxPicom, xfwm4, xfwm4Compositor, fluxbox, icewm, jwm, metacity, standIn, standInDropsTwo };
std::string nameOf(WindowManagerKind kind);

class XServer {
public:
    struct Options {
        int width = 1280;
        int height = 800;
        WindowManagerKind windowManager = WindowManagerKind::openbox;
        // Further arguments for Xvfb (e.g. "-extension", "Composite" for a server without it).
        std::vector<std::string> serverArguments = {};
    };
    // Starts Xvfb and the window manager, and waits until the window manager manages the
    // screen (and the compositing manager composites, where one is asked for). The error says
    // why no server could be started.
    static std::expected<std::unique_ptr<XServer>, std::string> start(const Options& options);
    static std::expected<std::unique_ptr<XServer>, std::string> start(int width = 1280, int height = 800) {
        return start(Options{width, height, WindowManagerKind::openbox});
    }
    ~XServer();
    const std::string& display() const { return display_; }
    // Starts a window manager on a display that has none yet.
    std::expected<void, std::string> startWindowManager(WindowManagerKind kind);
    // Starts another window manager in place of the running one (as `--replace` does it
    // live) and waits until it manages the screen.
    std::expected<void, std::string> replaceWindowManager(WindowManagerKind kind);
    // Ends the window manager that runs now with `signal` (SIGKILL: it leaves everything as
    // it is, its properties on the root included).
    void stopWindowManager(int signal);

private:
    XServer() = default;
    std::unique_ptr<ChildProcess> spawn(const std::vector<std::string>& argv, std::string& error);
    std::expected<void, std::string> launchWindowManager(WindowManagerKind kind, bool replace);
    std::string display_;
    std::string home_;
    std::unique_ptr<ChildProcess> xvfb_;
    std::vector<std::unique_ptr<ChildProcess>> managers_;  // the window manager, then the compositor
};

std::string hex(xcb_window_t window);

// The environment the application runs in on `server`, at home in `home`, with Qt on the
// display (or on `display`, one in front of the server). The sanitizers stay on, but not for
// what Qt's xcb platform and its libraries keep at exit or hand over without a terminating
// zero (libxkbcommon-x11's strndup buffers).
std::vector<std::string> programEnvironment(const XServer& server, const std::filesystem::path& home,
                                            const std::string& display = {});

}  // namespace mosaro::testing
