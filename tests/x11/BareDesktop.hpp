#pragma once
// An X display without a window manager, where the test plays the window manager itself: it
// creates the clients, writes the root window's EWMH properties (client list, current
// desktop, work area, active window, check window) and moves frames, so that the backend
// reads exactly what the test wrote, and nothing else changes it meanwhile.

#include <xcb/xcb.h>

#include <string>
#include <vector>

#include "XSession.hpp"

namespace mosaro::testing {

class BareDesktopTest : public X11Fixture {
protected:
    XServer::Options serverOptions() const override { return XServer::Options{1280, 800, WindowManagerKind::none}; }

    // A window of process `pid` (its _NET_WM_PID), mapped, inside `parent` (the root when none).
    xcb_window_t createClient(pid_t pid, Rect frame = Rect{100, 100, 300, 200}, xcb_window_t parent = XCB_NONE) {
        auto* c = probe->xcb();
        const xcb_window_t w = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, parent == XCB_NONE ? probe->root() : parent, static_cast<std::int16_t>(frame.x),
                          static_cast<std::int16_t>(frame.y), static_cast<std::uint16_t>(frame.width),
                          static_cast<std::uint16_t>(frame.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0,
                          nullptr);
        if (pid != 0) setCardinals(w, "_NET_WM_PID", {static_cast<std::uint32_t>(pid)});
        xcb_map_window(c, w);
        xcb_flush(c);
        return w;
    }
    void setCardinals(xcb_window_t window, const std::string& property, const std::vector<std::uint32_t>& values,
                      xcb_atom_t type = XCB_ATOM_CARDINAL) {
        xcb_change_property(probe->xcb(), XCB_PROP_MODE_REPLACE, window, probe->atom(property), type, 32,
                            static_cast<std::uint32_t>(values.size()), values.data());
        xcb_flush(probe->xcb());
    }
    void setRoot(const std::string& property, const std::vector<std::uint32_t>& values, xcb_atom_t type = XCB_ATOM_CARDINAL) {
        setCardinals(probe->root(), property, values, type);
    }
    void listClients(const std::vector<xcb_window_t>& list) { setRoot("_NET_CLIENT_LIST", list, XCB_ATOM_WINDOW); }

    // How many requests the backend's connection has sent so far (its sequence number).
    std::uint32_t backendRequests() { return xcb_no_operation(x11->connection().xcb()).sequence; }
};

}  // namespace mosaro::testing
