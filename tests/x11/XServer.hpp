#pragma once
// A private X display: Xvfb on a free display number (it picks one itself and tells us
// through -displayfd) with openbox as the window manager, configured by scripts/x11. Used
// by the X11 tests and the X11 benchmark; free of any test framework.

#include <sys/types.h>
#include <xcb/xcb.h>

#include <csignal>
#include <expected>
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
    // The outer frame (with _NET_FRAME_EXTENTS) in root coordinates.
    std::optional<Rect> frame(xcb_window_t window);
    std::optional<std::vector<std::uint32_t>> cardinals(xcb_window_t window, const std::string& property);
    bool isIconic(xcb_window_t window);
    xcb_window_t activeWindow();
    bool exists(xcb_window_t window);

private:
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
};

class XServer {
public:
    // Starts Xvfb (screen of `width` x `height`) and openbox, and waits until openbox
    // manages the screen. The error says why no server could be started.
    static std::expected<std::unique_ptr<XServer>, std::string> start(int width = 1280, int height = 800);
    ~XServer();
    const std::string& display() const { return display_; }

private:
    XServer() = default;
    std::string display_;
    std::unique_ptr<ChildProcess> xvfb_;
    std::unique_ptr<ChildProcess> openbox_;
};

std::string hex(xcb_window_t window);

}  // namespace mosaro::testing
