/*
 * Queries an X server's RandR extension for its outputs and for the root screen's colour depth.
 * Each public call opens its own connection through open, which rejects servers without RandR 1.3,
 * and closes it when the call returns. onlineDisplays fetches the current screen resources and
 * sends output, CRTC and EDID requests in batches. It turns every connected output into a
 * DisplayDetails record, then derives the main display and the mirror sets from the finished list.
 * parseEdid reads the identity numbers from the raw bytes of an output's EDID property.
 */
#include "diagnostics/RandRDisplayHardware.hpp"

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string_view>
#include <tuple>

namespace mosaro {

std::optional<EdidIdentity> parseEdid(std::span<const std::uint8_t> bytes) {
    static constexpr std::uint8_t header[] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    // The size check comes first, so the header comparison never reads past the span; anything
    // shorter than a full base block is rejected.
    if (bytes.size() < 128 || !std::equal(std::begin(header), std::end(header), bytes.begin())) return std::nullopt;
    EdidIdentity identity;
    // The manufacturer code is stored big-endian, the product code and serial little-endian.
    identity.vendorNumber = static_cast<std::uint32_t>(bytes[8]) << 8 | bytes[9];
    // Example: bytes 10 and 11 holding 0x34 and 0x12 give a model number of 0x1234, while bytes 8
    // and 9 holding 0x12 and 0x34 give the same vendor number.
    identity.modelNumber = static_cast<std::uint32_t>(bytes[11]) << 8 | bytes[10];
    identity.serialNumber = static_cast<std::uint32_t>(bytes[15]) << 24 | static_cast<std::uint32_t>(bytes[14]) << 16 |
                            static_cast<std::uint32_t>(bytes[13]) << 8 | bytes[12];
    return identity;
}

namespace {

// XCB replies are allocated by the library with malloc and must be released with free, which this
// deleter does for Reply.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

struct ConnectionDeleter {
    // xcb_connect returns a connection object even when connecting fails, so the object is still
    // disconnected on every path.
    void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};
using Connection = std::unique_ptr<xcb_connection_t, ConnectionDeleter>;

// screen points into setup data owned by the connection, so it is valid only while connection is
// held; moving the unique_ptr leaves the pointer valid.
struct Session {
    Connection connection;
    xcb_screen_t* screen = nullptr;
};

// A connection to the X server with RandR 1.3 or later, and its default screen.
std::optional<Session> open(const std::optional<std::string>& displayName) {
    int screenNumber = 0;
    // xcb_connect fills screenNumber from the display name, for example 1 for ":0.1", and uses
    // $DISPLAY when no name is given.
    Connection c(xcb_connect(displayName ? displayName->c_str() : nullptr, &screenNumber));
    if (!c || xcb_connection_has_error(c.get())) return std::nullopt;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c.get(), &xcb_randr_id);
    if (!extension || !extension->present) return std::nullopt;
    Reply<xcb_randr_query_version_reply_t> version(
        xcb_randr_query_version_reply(c.get(), xcb_randr_query_version(c.get(), 1, 3), nullptr));
    // The comparison is lexicographic: 1.2 is rejected, while 1.3 and 2.0 pass.
    if (!version || std::tie(version->major_version, version->minor_version) < std::tuple(1u, 3u)) return std::nullopt;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c.get()));
    // Advances to the screen named in the display. If the server has fewer screens, rem reaches 0
    // and there is no session.
    for (int i = 0; it.rem > 0 && i < screenNumber; ++i) xcb_screen_next(&it);
    if (it.rem == 0) return std::nullopt;
    return Session{std::move(c), it.data};
}

double refreshRate(const xcb_randr_mode_info_t& mode) {
    double vertical = mode.vtotal;
    // Double-scan modes send each line twice and interlaced modes draw half the lines per field,
    // so the vertical total is scaled before dividing. Example: a dot clock of 148500000 over 2200
    // by 1125 gives 60 Hz. A zero total yields 0 instead of dividing by zero.
    if (mode.mode_flags & XCB_RANDR_MODE_FLAG_DOUBLE_SCAN) vertical *= 2;
    if (mode.mode_flags & XCB_RANDR_MODE_FLAG_INTERLACE) vertical /= 2;
    const double total = static_cast<double>(mode.htotal) * vertical;
    return total > 0 ? static_cast<double>(mode.dot_clock) / total : 0;
}

DisplayModeDescriptor descriptor(const xcb_randr_mode_info_t& mode) {
    return DisplayModeDescriptor{mode.width, mode.height, mode.width, mode.height, refreshRate(mode)};
}

double rotationDegrees(std::uint16_t rotation) {
    // The first rotation bit that is set wins; the reflection bits are ignored.
    if (rotation & XCB_RANDR_ROTATION_ROTATE_90) return 90;
    if (rotation & XCB_RANDR_ROTATION_ROTATE_180) return 180;
    if (rotation & XCB_RANDR_ROTATION_ROTATE_270) return 270;
    return 0;
}

bool isBuiltinConnector(std::string_view name) {
    // Matches on the prefix of the connector name: "eDP-1" counts as built in, "HDMI-1" does not.
    return name.starts_with("eDP") || name.starts_with("LVDS") || name.starts_with("DSI");
}

// The replies for one connected output; crtc and edid stay null when they were not requested or
// their reply failed.
struct Output {
    xcb_randr_output_t id = 0;
    Reply<xcb_randr_get_output_info_reply_t> info;
    Reply<xcb_randr_get_crtc_info_reply_t> crtc;
    Reply<xcb_randr_get_output_property_reply_t> edid;
};

}  // namespace

std::vector<DisplayDetails> RandRDisplayHardware::onlineDisplays() {
    std::vector<DisplayDetails> result;
    auto session = open(displayName_);
    if (!session) return result;
    xcb_connection_t* c = session->connection.get();
    const xcb_window_t root = session->screen->root;

    Reply<xcb_randr_get_screen_resources_current_reply_t> resources(xcb_randr_get_screen_resources_current_reply(
        c, xcb_randr_get_screen_resources_current(c, root), nullptr));
    if (!resources) return result;
    // Output and CRTC requests carry this timestamp so that their replies describe the same
    // configuration as these resources.
    const xcb_timestamp_t timestamp = resources->config_timestamp;
    std::map<std::uint32_t, xcb_randr_mode_info_t> modes;
    {
        const xcb_randr_mode_info_t* infos = xcb_randr_get_screen_resources_current_modes(resources.get());
        const int count = xcb_randr_get_screen_resources_current_modes_length(resources.get());
        // Modes are indexed by identifier because outputs and CRTCs refer to them by id.
        for (int i = 0; i < count; ++i) modes.emplace(infos[i].id, infos[i]);
    }
    const xcb_randr_output_t* outputIds = xcb_randr_get_screen_resources_current_outputs(resources.get());
    const int outputCount = xcb_randr_get_screen_resources_current_outputs_length(resources.get());

    // Requests go out in batches and the replies are collected afterwards: one round trip
    // per stage instead of one per output.
    auto primaryCookie = xcb_randr_get_output_primary(c, root);
    const char edidName[] = "EDID";
    // only_if_exists is 1, so the atom comes back 0 when the server has no EDID atom, and then no
    // EDID is requested.
    auto edidAtomCookie = xcb_intern_atom(c, 1, sizeof edidName - 1, edidName);
    std::vector<xcb_randr_get_output_info_cookie_t> infoCookies;
    for (int i = 0; i < outputCount; ++i) infoCookies.push_back(xcb_randr_get_output_info(c, outputIds[i], timestamp));

    Reply<xcb_randr_get_output_primary_reply_t> primaryReply(xcb_randr_get_output_primary_reply(c, primaryCookie, nullptr));
    Reply<xcb_intern_atom_reply_t> edidAtom(xcb_intern_atom_reply(c, edidAtomCookie, nullptr));
    std::vector<Output> outputs;
    for (int i = 0; i < outputCount; ++i) {
        Reply<xcb_randr_get_output_info_reply_t> info(xcb_randr_get_output_info_reply(c, infoCookies[i], nullptr));
        // The reply to every info cookie is collected, including those of outputs dropped here for
        // not being connected.
        if (!info || info->connection != XCB_RANDR_CONNECTION_CONNECTED) continue;
        outputs.push_back(Output{outputIds[i], std::move(info), nullptr, nullptr});
    }

    std::vector<std::optional<xcb_randr_get_crtc_info_cookie_t>> crtcCookies;
    std::vector<std::optional<xcb_randr_get_output_property_cookie_t>> edidCookies;
    for (const Output& o : outputs) {
        // crtcCookies and edidCookies run parallel to outputs, index for index; an output that
        // drives no CRTC (crtc 0) gets no CRTC request.
        crtcCookies.push_back(o.info->crtc ? std::optional(xcb_randr_get_crtc_info(c, o.info->crtc, timestamp)) : std::nullopt);
        // 128 four-byte units: the base block and three extension blocks.
        edidCookies.push_back(edidAtom && edidAtom->atom
                                  ? std::optional(xcb_randr_get_output_property(c, o.id, edidAtom->atom, XCB_ATOM_ANY, 0,
                                                                                128, 0, 0))
                                  : std::nullopt);
    }
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        if (crtcCookies[i]) outputs[i].crtc.reset(xcb_randr_get_crtc_info_reply(c, *crtcCookies[i], nullptr));
        if (edidCookies[i]) outputs[i].edid.reset(xcb_randr_get_output_property_reply(c, *edidCookies[i], nullptr));
    }

    const xcb_randr_output_t primary = primaryReply ? primaryReply->output : 0;
    for (const Output& o : outputs) {
        DisplayDetails d;
        d.displayID = o.id;
        d.name.assign(reinterpret_cast<const char*>(xcb_randr_get_output_info_name(o.info.get())),
                      static_cast<std::size_t>(xcb_randr_get_output_info_name_length(o.info.get())));
        // Only 8-bit property data is read as bytes, and its length is clamped at 0 before it
        // becomes a span size.
        if (o.edid && o.edid->format == 8) {
            const std::span<const std::uint8_t> bytes(xcb_randr_get_output_property_data(o.edid.get()),
                                                      static_cast<std::size_t>(std::max(
                                                          0, xcb_randr_get_output_property_data_length(o.edid.get()))));
            if (const auto identity = parseEdid(bytes)) {
                d.vendorNumber = identity->vendorNumber;
                d.modelNumber = identity->modelNumber;
                d.serialNumber = identity->serialNumber;
            }
        }
        d.isBuiltin = isBuiltinConnector(d.name);
        d.isOnline = true;
        // An output counts as active only when its CRTC reply arrived and that CRTC shows a mode;
        // bounds, rotation and current mode are filled in only then.
        d.isActive = o.crtc && o.crtc->mode != 0;
        d.isMain = o.id == primary;
        d.physicalSizeMillimetres = Size{static_cast<double>(o.info->mm_width), static_cast<double>(o.info->mm_height)};
        if (d.isActive) {
            d.bounds = Rect{static_cast<double>(o.crtc->x), static_cast<double>(o.crtc->y),
                            static_cast<double>(o.crtc->width), static_cast<double>(o.crtc->height)};
            d.rotationDegrees = rotationDegrees(o.crtc->rotation);
            if (const auto mode = modes.find(o.crtc->mode); mode != modes.end()) d.currentMode = descriptor(mode->second);
        }
        const xcb_randr_mode_t* modeIds = xcb_randr_get_output_info_modes(o.info.get());
        const int modeCount = xcb_randr_get_output_info_modes_length(o.info.get());
        for (int m = 0; m < modeCount; ++m) {
            // Mode identifiers missing from the resources' mode list are skipped.
            if (const auto mode = modes.find(modeIds[m]); mode != modes.end()) d.modes.push_back(descriptor(mode->second));
        }
        result.push_back(std::move(d));
    }

    // Without a primary output the display at the origin carries the main role.
    if (std::none_of(result.begin(), result.end(), [](const DisplayDetails& d) { return d.isMain; })) {
        // The first active display at (0, 0) in output order gets the main role. This pass runs
        // before the mirror pass, so that display can become a mirror source.
        for (DisplayDetails& d : result) {
            if (d.isActive && d.bounds.x == 0 && d.bounds.y == 0) {
                d.isMain = true;
                break;
            }
        }
    }
    // Mirror sets: active displays showing the same area.
    for (std::size_t i = 0; i < result.size(); ++i) {
        if (!result[i].isActive) continue;
        // Members are recomputed for each display, and every member of a group picks the same
        // source: the main member, or else the lowest index. Example: with A and B both at (0, 0,
        // 1920, 1080) and neither main, A is the source, both are in the set, and B mirrors A's
        // identifier.
        std::vector<std::size_t> members;
        for (std::size_t j = 0; j < result.size(); ++j) {
            if (result[j].isActive && result[j].bounds == result[i].bounds) members.push_back(j);
        }
        if (members.size() < 2) continue;
        auto source = std::find_if(members.begin(), members.end(), [&](std::size_t m) { return result[m].isMain; });
        const std::size_t sourceIndex = source != members.end() ? *source : members.front();
        result[i].isInMirrorSet = true;
        if (i != sourceIndex) result[i].mirrorsDisplayID = result[sourceIndex].displayID;
    }
    return result;
}

std::optional<ColourDepth> RandRDisplayHardware::colourDepth() {
    auto session = open(displayName_);
    if (!session) return std::nullopt;
    const xcb_screen_t* screen = session->screen;
    // Searches the visuals of every allowed depth for the root visual and reports the root depth
    // with that visual's bits per RGB value. The result is absent when no connection opens or the
    // root visual is not listed.
    for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem > 0; xcb_depth_next(&depths)) {
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem > 0; xcb_visualtype_next(&visuals)) {
            if (visuals.data->visual_id == screen->root_visual) {
                return ColourDepth{screen->root_depth, visuals.data->bits_per_rgb_value};
            }
        }
    }
    return std::nullopt;
}

}  // namespace mosaro
