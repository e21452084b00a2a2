/*
 * Sets up, for each test, a private X server with a window manager, a probe connection of the
 * test's own and the backend under test, all served by one event loop, and takes them down again
 * in TearDown. Tests start clients through launch or launchTerminal, which return only once the
 * window manager manages the windows. Tests then drive the server through the probe with fake keys
 * and iconify requests. They check results with waitFor, which turns the loop in short steps until
 * a condition holds or time runs out.
 */
#include "XSession.hpp"

#include <poll.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>

namespace mosaro::testing {

// ------------------------------------------------------------------------------------------
void X11Fixture::SetUp() {
    auto started = XServer::start(serverOptions());
    if (!started) {
        // A prefix test: only errors that start with "Xvfb cannot start" skip the test; any other
        // error fails it.
        if (started.error().rfind("Xvfb cannot start", 0) == 0) GTEST_SKIP() << started.error();
        FAIL() << started.error();
    }
    server = std::move(*started);
    // Children started later, such as the test client and xterm, inherit this environment and so
    // open this server.
    setenv("DISPLAY", server->display().c_str(), 1);
    probe = std::make_unique<XProbe>(server->display());
    // The probe's events are read whenever the loop turns, so client messages sent to probed
    // windows pile up in `requests` in the order they arrive.
    watches.push_back(loop.watch(xcb_get_file_descriptor(probe->xcb()), POLLIN, [this](short) { drainProbe(); }));
    auto platform = platform::x11::X11Platform::connect(loop, server->display());
    ASSERT_TRUE(platform) << platform.error();
    x11 = std::move(*platform);
}

void X11Fixture::drainProbe() {
    while (auto* e = xcb_poll_for_event(probe->xcb())) {
        // The mask clears the high bit that the server sets on events sent with SendEvent, so such
        // events still match.
        if ((e->response_type & 0x7f) == XCB_CLIENT_MESSAGE) requests.push_back(*reinterpret_cast<xcb_client_message_event_t*>(e));
        std::free(e);
    }
}

void X11Fixture::TearDown() {
    // The watches go first because their callbacks hold the probe and raw client pointers. The
    // backend goes before the clients, and the server goes last.
    watches.clear();
    x11.reset();
    clients.clear();
    probe.reset();
    server.reset();
}

// Many conditions read the server afresh (a mapped panel, a keyboard grab, the screen's
// pixels), and nothing that changes them wakes the loop: without a turn at least every
// `askAgainEvery` the loop would sleep until the deadline and ask only then.
bool X11Fixture::waitFor(const std::function<bool()>& done, double seconds) {
    constexpr double askAgainEvery = 0.01;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        if (done()) return true;
        const double left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) return false;
        loop.runOnce(platform::Duration(std::min(left, askAgainEvery)));
    }
}

bool X11Fixture::backendCaughtUp() {
    // Each call writes a new value, so a marker left by an earlier call never counts as the
    // answer.
    const std::uint32_t marker = ++markers_;
    const xcb_atom_t atom = probe->atom("_MOSARO_TEST_MARKER");
    xcb_change_property(probe->xcb(), XCB_PROP_MODE_REPLACE, probe->root(), atom, XCB_ATOM_CARDINAL, 32, 1, &marker);
    xcb_flush(probe->xcb());
    // Once the backend's own connection reads the new marker, the server has handled everything
    // the probe sent before it.
    if (!waitFor([&] {
            auto v = x11->connection().cardinals(probe->root(), atom);
            return v && !v->empty() && (*v)[0] == marker;
        }))
        return false;
    // A zero-length turn lets the loop handle events already queued before the marker was seen.
    loop.runOnce(platform::Duration(0));
    x11->connection().sync();
    return true;
}

bool X11Fixture::windowManagerCaughtUp() {
    // The backend's requests reach the server before the probe's request, so a window manager
    // answer also covers them.
    x11->connection().sync();
    auto* c = probe->xcb();
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, probe->root(), 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = window;
    request.type = probe->atom("_NET_REQUEST_FRAME_EXTENTS");
    xcb_send_event(c, 0, probe->root(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&request));
    xcb_flush(c);
    // The window manager answers by setting _NET_FRAME_EXTENTS on the window. The window is
    // destroyed whether or not an answer came.
    const bool answered = waitFor([&] { return probe->cardinals(window, "_NET_FRAME_EXTENTS").has_value(); });
    xcb_destroy_window(c, window);
    xcb_flush(c);
    return answered;
}

void X11Fixture::iconify(xcb_window_t window) {
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = window;
    e.type = probe->atom("WM_CHANGE_STATE");
    e.data.data32[0] = 3;  // IconicState
    xcb_send_event(probe->xcb(), 0, probe->root(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&e));
    xcb_flush(probe->xcb());
}

// Keysym tables are fetched anew on each call. A keysym without a keycode is sent as keycode 0.
void X11Fixture::typeChord(const std::vector<std::uint32_t>& modifiers, std::uint32_t keysym) {
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(probe->xcb());
    auto key = [&](std::uint32_t sym) {
        auto* codes = xcb_key_symbols_get_keycode(symbols, sym);
        xcb_keycode_t k = codes ? codes[0] : 0;
        std::free(codes);
        return k;
    };
    auto fake = [&](std::uint8_t type, std::uint32_t sym) {
        xcb_test_fake_input(probe->xcb(), type, key(sym), XCB_CURRENT_TIME, probe->root(), 0, 0, 0);
    };
    for (auto m : modifiers) fake(XCB_KEY_PRESS, m);
    fake(XCB_KEY_PRESS, keysym);
    fake(XCB_KEY_RELEASE, keysym);
    // Modifiers are released in reverse order, so for {Control, Shift} the order is press Control,
    // press Shift, key, release Shift, release Control.
    for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it) fake(XCB_KEY_RELEASE, *it);
    xcb_flush(probe->xcb());
    xcb_key_symbols_free(symbols);
}

bool X11Fixture::isManaged(xcb_window_t window) {
    auto list = probe->cardinals(probe->root(), "_NET_CLIENT_LIST");
    // A window counts as managed only if it is listed in _NET_CLIENT_LIST and also has frame
    // extents.
    if (!list || std::find(list->begin(), list->end(), window) == list->end()) return false;
    return probe->cardinals(window, "_NET_FRAME_EXTENTS").has_value();
}

TestClient& X11Fixture::launch(std::vector<std::string> options) {
    options.insert(options.begin(), MOSARO_BINARY_DIR "/tests/x11/programs/mosaro_x11_test_client");
    auto process = ChildProcess::start(options);
    EXPECT_TRUE(process) << (process ? "" : process.error());
    auto client = std::make_unique<TestClient>();
    // When the start fails, an empty client is still stored so that callers always get a
    // reference. The failed expectation is already recorded.
    if (!process) {
        clients.push_back(std::move(client));
        return *clients.back();
    }
    client->process = std::move(*process);
    auto* c = client.get();
    // The raw pointer stays valid after the unique_ptr moves into `clients`, because the object
    // itself does not move.
    watches.push_back(loop.watch(c->process->outputDescriptor(), POLLIN, [c](short) { c->process->readAvailable(); }));
    EXPECT_TRUE(waitFor([&] {
        c->process->readAvailable();
        return c->process->hasLine("ready");
    })) << "the test client did not map its windows; it wrote " << c->process->lines().size() << " lines"
        << (c->process->hasExited() ? " and has exited" : "");
    for (const auto& line : c->process->lines())
        if (line.rfind("window ", 0) == 0) c->windows.push_back(static_cast<xcb_window_t>(std::strtoul(line.c_str() + 7, nullptr, 16)));
    for (auto w : c->windows) {
        std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        // These masks let the probe receive property and configure changes on the client's
        // windows.
        xcb_change_window_attributes(probe->xcb(), w, XCB_CW_EVENT_MASK, &mask);
    }
    xcb_flush(probe->xcb());
    EXPECT_TRUE(waitFor([&] {
        for (auto w : c->windows)
            if (!isManaged(w)) return false;
        return true;
    })) << "the window manager did not manage the test client's windows";
    // The backend under test has heard of them too: it sees each where the server has it,
    // decoration included.
    EXPECT_TRUE(waitFor([&] {
        for (auto w : c->windows)
            if (x11->desktop().outerFrame(w) != probe->frame(w)) return false;
        return true;
    })) << "the backend did not see the test client's windows as the server has them";
    clients.push_back(std::move(client));
    return *clients.back();
}

TestClient& X11Fixture::launchTerminal(const std::string& title, const std::string& geometry) {
    // quiet sends xterm's standard error to /dev/null, and `cat` keeps the terminal open until the
    // process is stopped.
    auto process = ChildProcess::start({"xterm", "-title", title, "-geometry", geometry, "-e", "cat"}, ChildProcess::Options{{}, -1, true});
    EXPECT_TRUE(process) << (process ? "" : process.error());
    auto client = std::make_unique<TestClient>();
    if (process) {
        client->process = std::move(*process);
        const pid_t pid = client->process->pid();
        xcb_window_t found = XCB_NONE;
        EXPECT_TRUE(waitFor([&] {
            for (auto w : probe->clients())
                if (auto p = probe->cardinals(w, "_NET_WM_PID"); p && !p->empty() && static_cast<pid_t>((*p)[0]) == pid && isManaged(w))
                    found = w;
            return found != XCB_NONE;
        })) << "the window manager did not manage xterm " << title;
        if (found) client->windows.push_back(found);
    }
    clients.push_back(std::move(client));
    return *clients.back();
}

bool X11Fixture::waitForFrame(xcb_window_t window, const Rect& expected, double tolerance, double seconds) {
    return waitFor(
        [&] {
            auto f = probe->frame(window);
            // Each of the four values may differ by up to `tolerance`: with expected x 100 and
            // tolerance 2, any x from 98 to 102 passes.
            return f && std::abs(f->x - expected.x) <= tolerance && std::abs(f->y - expected.y) <= tolerance &&
                   std::abs(f->width - expected.width) <= tolerance && std::abs(f->height - expected.height) <= tolerance;
        },
        seconds);
}

}  // namespace mosaro::testing
