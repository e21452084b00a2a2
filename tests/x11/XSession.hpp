#pragma once
// A private X display for one test: Xvfb on a free display number (it picks one itself and
// tells us through -displayfd), openbox as the window manager with the configuration of
// scripts/x11, and test clients (tests/x11/programs). Everything started here is stopped
// again by the fixture. Waiting is always for something the server or a client reports,
// with a deadline; nothing sleeps.

#include <gtest/gtest.h>
#include <sys/types.h>
#include <xcb/xcb.h>

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/support/Geometry.hpp"
#include "core/support/MosaroLog.hpp"
#include "platform/linux/PollLoop.hpp"
#include "platform/x11/X11Platform.hpp"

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

// A test client; see tests/x11/programs/TestClient.cpp for its options.
struct TestClient {
    std::unique_ptr<ChildProcess> process;
    std::vector<xcb_window_t> windows;
    xcb_window_t window() const { return windows.empty() ? 0 : windows.front(); }
    pid_t pid() const { return process->pid(); }
};

class X11Fixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts a test client and waits until all its windows are mapped and managed by the
    // window manager (listed in _NET_CLIENT_LIST with frame extents).
    TestClient& launch(std::vector<std::string> options);
    // Runs the main loop until `done` holds; false when `seconds` passed first.
    bool waitFor(const std::function<bool()>& done, double seconds = 10);
    // Waits until the server reports `window` with the outer frame `expected` (root
    // coordinates, within `tolerance` on every edge).
    bool waitForFrame(xcb_window_t window, const Rect& expected, double tolerance = 0, double seconds = 10);
    std::optional<Rect> frame(xcb_window_t window) { return probe->frame(window); }
    bool isManaged(xcb_window_t window);

    std::unique_ptr<XServer> server;
    std::unique_ptr<XProbe> probe;
    platform::PollLoop loop;
    std::unique_ptr<platform::x11::X11Platform> x11;
    std::vector<std::unique_ptr<TestClient>> clients;
    std::vector<platform::Subscription> watches;
};

std::string hex(xcb_window_t window);

}  // namespace mosaro::testing
