#pragma once
// RandR monitors and EDID blocks for the display tests: what `xrandr --setmonitor` does, and
// what a monitor tells of itself on its connector.

#include <sys/uio.h>
#include <xcb/randr.h>
#include <xcb/xcbext.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "XServer.hpp"

namespace mosaro::testing::randr {

// The first output of the screen (0 when there is none).
inline xcb_randr_output_t firstOutput(XProbe& probe) {
    auto* c = probe.xcb();
    auto* r = xcb_randr_get_screen_resources_current_reply(c, xcb_randr_get_screen_resources_current(c, probe.root()), nullptr);
    xcb_randr_output_t output = r && r->num_outputs > 0 ? xcb_randr_get_screen_resources_current_outputs(r)[0] : 0;
    std::free(r);
    return output;
}

// Defines a RandR monitor as `xrandr --setmonitor` does. The request is put together here:
// the generated helper of this libxcb-randr hands an uninitialised part to the transport now
// and then.
inline bool setMonitor(XProbe& probe, const std::string& name, Rect frame, bool primary, xcb_randr_output_t output) {
    struct Request {
        std::uint8_t major = 0, minor = XCB_RANDR_SET_MONITOR;
        std::uint16_t length = 0;
        xcb_window_t window = 0;
        xcb_randr_monitor_info_t info{};
        xcb_randr_output_t output = 0;
    } request;
    request.window = probe.root();
    request.info.name = probe.atom(name);
    request.info.primary = primary;
    request.info.nOutput = output ? 1 : 0;
    request.info.x = static_cast<std::int16_t>(frame.x);
    request.info.y = static_cast<std::int16_t>(frame.y);
    request.info.width = static_cast<std::uint16_t>(frame.width);
    request.info.height = static_cast<std::uint16_t>(frame.height);
    request.info.width_in_millimeters = 300;
    request.info.height_in_millimeters = 200;
    request.output = output;
    const std::size_t size = sizeof(Request) - (output ? 0 : sizeof(xcb_randr_output_t));
    iovec parts[3] = {{nullptr, 0}, {nullptr, 0}, {&request, size}};
    xcb_protocol_request_t protocol{1, &xcb_randr_id, XCB_RANDR_SET_MONITOR, 1};
    unsigned sequence = xcb_send_request(probe.xcb(), XCB_REQUEST_CHECKED, parts + 2, &protocol);
    auto* error = xcb_request_check(probe.xcb(), xcb_void_cookie_t{sequence});
    std::free(error);
    return error == nullptr && !xcb_connection_has_error(probe.xcb());
}

// A base EDID block naming the monitor (a name descriptor) with a numeric serial.
inline std::vector<std::uint8_t> edid(const std::string& name, std::uint32_t serial) {
    std::vector<std::uint8_t> block(128, 0);
    const std::uint8_t header[] = {0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x00};
    std::copy(std::begin(header), std::end(header), block.begin());
    for (int i = 0; i < 4; ++i) block[12 + i] = static_cast<std::uint8_t>(serial >> (8 * i));
    std::uint8_t* d = &block[72];
    d[3] = 0xfc;
    for (std::size_t i = 0; i < 13; ++i) d[5 + i] = i < name.size() ? static_cast<std::uint8_t>(name[i]) : (i == name.size() ? 0x0a : 0x20);
    return block;
}

// Puts `block` on the output as its EDID property, as the server does when a monitor is
// plugged in.
inline bool setEdid(XProbe& probe, xcb_randr_output_t output, const std::vector<std::uint8_t>& block) {
    auto* error = xcb_request_check(probe.xcb(), xcb_randr_change_output_property_checked(
                                                     probe.xcb(), output, probe.atom("EDID"), XCB_ATOM_INTEGER, 8,
                                                     XCB_PROP_MODE_REPLACE, static_cast<std::uint32_t>(block.size()), block.data()));
    std::free(error);
    return error == nullptr;
}

}  // namespace mosaro::testing::randr
