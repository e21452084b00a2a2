#pragma once
// A private X display for one test (see XServer.hpp) with test clients
// (tests/x11/programs). Everything started here is stopped again by the fixture. Waiting is
// always for something the server or a client reports, with a deadline; nothing sleeps.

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
#include "XServer.hpp"

namespace mosaro::testing {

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

    // The display and window manager a test runs on (default: openbox).
    virtual XServer::Options serverOptions() const { return {}; }
    // Starts a test client and waits until all its windows are mapped and managed by the
    // window manager (listed in _NET_CLIENT_LIST with frame extents).
    TestClient& launch(std::vector<std::string> options);
    // Starts xterm (running cat) and waits until the window manager manages its window.
    TestClient& launchTerminal(const std::string& title, const std::string& geometry);
    // Runs the main loop until `done` holds, asking it at least every 10 ms; false when
    // `seconds` passed first.
    bool waitFor(const std::function<bool()>& done, double seconds = 10);
    // Waits until the server reports `window` with the outer frame `expected` (root
    // coordinates, within `tolerance` on every edge).
    bool waitForFrame(xcb_window_t window, const Rect& expected, double tolerance = 0, double seconds = 10);
    std::optional<Rect> frame(xcb_window_t window) { return probe->frame(window); }
    bool isManaged(xcb_window_t window);
    // Runs the main loop until the backend has heard of everything the probe wrote so far:
    // the backend reads back a marker the probe writes now, and the server sends events in
    // order, so every earlier change has reached the backend's listeners after one more turn.
    // A read after this starts a new turn and sees all of it.
    bool backendCaughtUp();
    // Waits until the window manager has handled everything the backend and the probe sent
    // so far: the backend's requests reach the server first (a round trip), then the window
    // manager answers a request for the frame extents of a window it does not manage
    // (_NET_REQUEST_FRAME_EXTENTS), which it reads after everything sent to it before.
    // Openbox, xfwm4, icewm, jwm and metacity answer; fluxbox does not (false after 10 s).
    bool windowManagerCaughtUp();
    // Reads the probe's events; requests that clients send to the window manager through the
    // root window are kept in `requests`.
    void drainProbe();
    // Presses the modifiers, then the key, and lets go in reverse order, through XTest (as a
    // keyboard would; the focused client or a grab gets it). Sent, not waited for.
    // Asks the window manager to minimize `window`, as the user or a task bar does (ICCCM
    // WM_CHANGE_STATE to IconicState). Sent, not waited for.
    void iconify(xcb_window_t window);
    void typeChord(const std::vector<std::uint32_t>& modifiers, std::uint32_t keysym);

    std::unique_ptr<XServer> server;
    std::unique_ptr<XProbe> probe;
    platform::PollLoop loop;
    std::unique_ptr<platform::x11::X11Platform> x11;
    std::vector<std::unique_ptr<TestClient>> clients;
    std::vector<platform::Subscription> watches;
    std::vector<xcb_client_message_event_t> requests;

private:
    std::uint32_t markers_ = 0;
};


}  // namespace mosaro::testing
