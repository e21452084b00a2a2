/*
 * Holds what the X11 benchmarks share. runClient, called in a forked child, connects to a display,
 * creates windowsPerProcess plain 300×200 windows and gives each a title, a WM_CLASS, its process
 * id and the normal window type, then sits on the connection until it closes or the parent dies.
 * NoProcesses and NoLoginItem answer the engine's process and login-item requests without doing
 * anything: a child run is reported done at once, nothing counts as executable, no environment
 * variable is found, and the login item is never found or changed. intern resolves an atom name
 * with one blocking round trip.
 */
#pragma once
// What the X11 benchmarks share: client processes with plain windows, and the services an
// engine needs that a benchmark has no use for.

#include <sys/prctl.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <expected>
#include <functional>
#include <optional>
#include <string>

#include "platform/SystemServices.hpp"

namespace mosaro::bench {

// Each client process makes this many windows, so a benchmark expects processes times this many
// clients in total.
inline constexpr int windowsPerProcess = 5;

class NoProcesses final : public platform::ProcessService {
public:
    void run(const platform::ChildSpec&, std::function<void(platform::ChildResult)> done) override {
        // The callback runs synchronously, before run returns, and a null callback is skipped.
        if (done) done(platform::ChildResult{0, false, true, {}});
    }
    bool isExecutable(const std::string&) override { return false; }
    std::optional<std::string> environment(const std::string&) override { return std::nullopt; }
};

class NoLoginItem final : public platform::LoginItemService {
public:
    platform::LoginItemStatus status() override { return platform::LoginItemStatus::notFound; }
    // Enabling or disabling always fails with the message "none".
    std::expected<void, std::string> setEnabled(bool) override { return std::unexpected(std::string("none")); }
};

inline xcb_atom_t intern(xcb_connection_t* c, const char* name) {
    // only_if_exists is 0, so the server creates the atom when it is missing; a failed reply gives
    // XCB_NONE.
    auto* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    xcb_atom_t a = r ? r->atom : XCB_NONE;
    std::free(r);
    return a;
}

// A client process (call it in a forked child) with `windowsPerProcess` plain windows; it
// lives until its parent does.
[[noreturn]] inline void runClient(const std::string& display, int index) {
    // The child receives SIGTERM when its parent exits, so clients do not outlive a benchmark that
    // dies.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    // _exit leaves without running the parent's exit handlers, which a forked child must not run.
    if (xcb_connection_has_error(c)) _exit(1);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_atom_t pidAtom = intern(c, "_NET_WM_PID"), typeAtom = intern(c, "_NET_WM_WINDOW_TYPE"),
                     normal = intern(c, "_NET_WM_WINDOW_TYPE_NORMAL");
    const std::uint32_t pid = static_cast<std::uint32_t>(getpid());
    // WM_CLASS is two NUL-terminated strings, instance then class, and the '\0' characters count
    // in size(): index 3 gives "bench3\0Bench3\0", 14 bytes.
    const std::string wmClass = "bench" + std::to_string(index) + '\0' + "Bench" + std::to_string(index) + '\0';
    for (int w = 0; w < windowsPerProcess; ++w) {
        xcb_window_t id = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, id, screen->root, 0, 0, 300, 200, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, 0, nullptr);
        const std::string title = "Bench " + std::to_string(index) + "." + std::to_string(w);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            static_cast<std::uint32_t>(title.size()), title.data());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            static_cast<std::uint32_t>(wmClass.size()), wmClass.data());
        // One 32-bit item ties every window to this process.
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, pidAtom, XCB_ATOM_CARDINAL, 32, 1, &pid);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, typeAtom, XCB_ATOM_ATOM, 32, 1, &normal);
        xcb_map_window(c, id);
    }
    // All windows and properties go to the server in this one flush.
    xcb_flush(c);
    while (auto* e = xcb_wait_for_event(c)) std::free(e);
    _exit(0);
}

}  // namespace mosaro::bench
