// A small window manager for the X11 tests: it does what an EWMH window manager does for
// Mosaro (client list, active window, WM_STATE, iconify and show, moves and resizes, frame
// extents, the check window) without frames, and it takes over from a running one through
// the WM_S<screen> selection (`--replace`).
//
// With `--drops-first-show` it behaves like a window manager that has just taken over and
// has not taken a window in yet: for one second after the first request to show a window it
// found iconic when it started (map, _NET_ACTIVE_WINDOW, the hidden state removed), it
// drops every such request for that window. After that it shows it as asked. It counts the
// requests it dropped on the root window (STAND_IN_DROPPED_SHOWS, CARDINAL), so that a test
// knows the drop happened.
//
// With `--drops-shows N` it drops instead, of the requests to show such a window, the first N
// of each kind (maps, _NET_ACTIVE_WINDOW, removals of the hidden state: what N requests to
// show it send), whenever they come, and shows the window on the next one, however soon
// after; it counts the drops as above. Its drops depend on no clock.
//
// Options: [--replace] [--drops-first-show | --drops-shows N]. Exits 0 when another window
// manager takes the selection from it, 1 when it cannot take over.

#include <xcb/xcb.h>
#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

xcb_connection_t* c = nullptr;
xcb_window_t root = XCB_NONE;
xcb_window_t check = XCB_NONE;

xcb_atom_t atom(const char* name) {
    auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : XCB_NONE;
    free(reply);
    return a;
}

struct Atoms {
    xcb_atom_t wmState, wmChangeState, clientList, activeWindow, wmStateNet, hidden, moveResize, requestExtents, frameExtents,
        closeWindow, restack, wmDesktop, supported, supportingCheck, wmName, utf8, numberOfDesktops, currentDesktop, workArea,
        manager, dropped;
} a;

struct Client {
    bool iconic = false;
    int unmapsExpected = 0;  // our own unmaps (iconify), not a withdrawal
    bool foundIconic = false;
    std::optional<Clock::time_point> dropsUntil;
    std::array<int, 3> dropped{};  // the requests to show it dropped, of each kind (--drops-shows)
};
// The kinds of request to show a window.
enum ShowRequest { mapRequest, activation, hiddenStateRemoved };
std::map<xcb_window_t, Client> clients;
std::vector<xcb_window_t> order;
bool dropsFirstShow = false;
int dropsShows = 0;
std::uint32_t droppedShows = 0;

void setCardinals(xcb_window_t w, xcb_atom_t property, xcb_atom_t type, const std::vector<std::uint32_t>& values) {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, property, type, 32, static_cast<std::uint32_t>(values.size()), values.data());
}

void writeClientList() { setCardinals(root, a.clientList, XCB_ATOM_WINDOW, std::vector<std::uint32_t>(order.begin(), order.end())); }

std::vector<xcb_atom_t> netStates(xcb_window_t w) {
    std::vector<xcb_atom_t> states;
    auto* reply = xcb_get_property_reply(c, xcb_get_property(c, 0, w, a.wmStateNet, XCB_ATOM_ATOM, 0, 64), nullptr);
    if (reply && reply->format == 32) {
        auto* items = static_cast<xcb_atom_t*>(xcb_get_property_value(reply));
        states.assign(items, items + xcb_get_property_value_length(reply) / 4);
    }
    free(reply);
    return states;
}

void setHidden(xcb_window_t w, bool hidden) {
    auto states = netStates(w);
    std::erase(states, a.hidden);
    if (hidden) states.push_back(a.hidden);
    setCardinals(w, a.wmStateNet, XCB_ATOM_ATOM, std::vector<std::uint32_t>(states.begin(), states.end()));
}

void setWmState(xcb_window_t w, std::uint32_t state) { setCardinals(w, a.wmState, a.wmState, {state, XCB_NONE}); }

void activate(xcb_window_t w) {
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, w, XCB_CURRENT_TIME);
    setCardinals(root, a.activeWindow, XCB_ATOM_WINDOW, {w});
}

void manage(xcb_window_t w, bool iconic) {
    if (clients.contains(w)) return;
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, w, XCB_CW_EVENT_MASK, &mask);
    Client& client = clients[w];
    client.iconic = iconic;
    client.foundIconic = iconic;
    order.push_back(w);
    setCardinals(w, a.frameExtents, XCB_ATOM_CARDINAL, {0, 0, 0, 0});
    setCardinals(w, a.wmDesktop, XCB_ATOM_CARDINAL, {0});
    setWmState(w, iconic ? XCB_ICCCM_WM_STATE_ICONIC : XCB_ICCCM_WM_STATE_NORMAL);
    setHidden(w, iconic);
    if (iconic) {
        auto* attributes = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
        if (attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED) {
            ++client.unmapsExpected;
            xcb_unmap_window(c, w);
        }
        free(attributes);
    } else {
        xcb_map_window(c, w);
        activate(w);
    }
    writeClientList();
}

void unmanage(xcb_window_t w, bool exists) {
    if (!clients.erase(w)) return;
    std::erase(order, w);
    if (exists) xcb_delete_property(c, w, a.wmState);
    writeClientList();
}

// Whether a request to show `w` is dropped (see the file comment).
bool drops(Client& client, ShowRequest request) {
    if (!client.foundIconic) return false;
    if (dropsShows > 0) {
        if (client.dropped[request] >= dropsShows) return false;
        ++client.dropped[request];
    } else if (dropsFirstShow) {
        const auto now = Clock::now();
        if (!client.dropsUntil) client.dropsUntil = now + std::chrono::seconds(1);
        if (now >= *client.dropsUntil) return false;
    } else {
        return false;
    }
    setCardinals(root, a.dropped, XCB_ATOM_CARDINAL, {++droppedShows});
    return true;
}

void show(xcb_window_t w, ShowRequest request) {
    auto it = clients.find(w);
    if (it == clients.end() || !it->second.iconic || drops(it->second, request)) return;
    it->second.iconic = false;
    xcb_map_window(c, w);
    setWmState(w, XCB_ICCCM_WM_STATE_NORMAL);
    setHidden(w, false);
}

void iconify(xcb_window_t w) {
    auto it = clients.find(w);
    if (it == clients.end() || it->second.iconic) return;
    it->second.iconic = true;
    ++it->second.unmapsExpected;
    xcb_unmap_window(c, w);
    setWmState(w, XCB_ICCCM_WM_STATE_ICONIC);
    setHidden(w, true);
}

void configure(xcb_window_t w, std::uint16_t mask, const std::vector<std::uint32_t>& values) {
    if (mask) xcb_configure_window(c, w, mask, values.data());
}

void handleMessage(const xcb_client_message_event_t& e) {
    const auto* d = e.data.data32;
    if (e.type == a.wmChangeState && d[0] == XCB_ICCCM_WM_STATE_ICONIC) {
        iconify(e.window);
    } else if (e.type == a.activeWindow) {
        if (!clients.contains(e.window)) return;
        if (clients[e.window].iconic) show(e.window, activation);
        if (!clients[e.window].iconic) activate(e.window);
    } else if (e.type == a.wmStateNet) {
        if (d[0] == 0 && (d[1] == a.hidden || d[2] == a.hidden)) show(e.window, hiddenStateRemoved);
    } else if (e.type == a.moveResize) {
        std::uint16_t mask = 0;
        std::vector<std::uint32_t> values;
        const std::pair<std::uint32_t, std::uint16_t> parts[] = {{1u << 8, XCB_CONFIG_WINDOW_X},
                                                                 {1u << 9, XCB_CONFIG_WINDOW_Y},
                                                                 {1u << 10, XCB_CONFIG_WINDOW_WIDTH},
                                                                 {1u << 11, XCB_CONFIG_WINDOW_HEIGHT}};
        for (std::size_t i = 0; i < 4; ++i)
            if (d[0] & parts[i].first) {
                mask |= parts[i].second;
                values.push_back(d[i + 1]);
            }
        configure(e.window, mask, values);
    } else if (e.type == a.requestExtents) {
        setCardinals(e.window, a.frameExtents, XCB_ATOM_CARDINAL, {0, 0, 0, 0});
    } else if (e.type == a.closeWindow) {
        if (clients.contains(e.window)) xcb_kill_client(c, e.window);
    } else if (e.type == a.restack) {
        configure(e.window, XCB_CONFIG_WINDOW_STACK_MODE, {XCB_STACK_MODE_ABOVE});
    } else if (e.type == a.wmDesktop) {
        if (clients.contains(e.window)) setCardinals(e.window, a.wmDesktop, XCB_ATOM_CARDINAL, {0});
    }
}

// A server timestamp: a zero-length append to a property of our own window.
xcb_timestamp_t serverTime() {
    xcb_change_property(c, XCB_PROP_MODE_APPEND, check, a.wmName, a.utf8, 8, 0, nullptr);
    xcb_flush(c);
    while (auto* event = xcb_wait_for_event(c)) {
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
            const auto time = reinterpret_cast<xcb_property_notify_event_t*>(event)->time;
            free(event);
            return time;
        }
        free(event);
    }
    return XCB_CURRENT_TIME;
}

bool readsIconic(xcb_window_t w) {
    auto* state = xcb_get_property_reply(c, xcb_get_property(c, 0, w, a.wmState, a.wmState, 0, 2), nullptr);
    const bool iconic = state && state->format == 32 && xcb_get_property_value_length(state) >= 4 &&
                        *static_cast<std::uint32_t*>(xcb_get_property_value(state)) == XCB_ICCCM_WM_STATE_ICONIC;
    free(state);
    return iconic;
}

// Takes in a top-level window found at the root: a shown one as it is, an iconic one iconic.
void adopt(xcb_window_t w) {
    if (w == check || clients.contains(w)) return;
    auto* attributes = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
    if (!attributes) return;
    const bool candidate = !attributes->override_redirect && attributes->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT;
    const bool viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    free(attributes);
    if (!candidate) return;
    // The one before may leave an iconic window mapped as it ends: its state decides.
    const bool iconic = readsIconic(w);
    if (viewable || iconic) manage(w, iconic);
}

bool takeOver(bool replace, int screenNumber, const xcb_screen_t& screen) {
    const std::string selectionName = "WM_S" + std::to_string(screenNumber);
    const xcb_atom_t selection = atom(selectionName.c_str());
    auto* owner = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    const xcb_window_t previous = owner ? owner->owner : XCB_NONE;
    free(owner);
    if (previous != XCB_NONE && !replace) return false;
    if (previous != XCB_NONE) {
        const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(c, previous, XCB_CW_EVENT_MASK, &mask);
    }
    check = xcb_generate_id(c);
    const std::uint32_t values[2] = {1, XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, check, root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                      XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    const xcb_timestamp_t time = serverTime();
    xcb_set_selection_owner(c, check, selection, time);
    // The one that ran leaves when it loses the selection: its window goes with it.
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    bool gone = previous == XCB_NONE;
    while (!gone && Clock::now() < deadline) {
        xcb_flush(c);
        if (auto* event = xcb_poll_for_event(c)) {
            if ((event->response_type & 0x7f) == XCB_DESTROY_NOTIFY &&
                reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window == previous)
                gone = true;
            free(event);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    if (!gone) return false;
    xcb_client_message_event_t announce{};
    announce.response_type = XCB_CLIENT_MESSAGE;
    announce.format = 32;
    announce.window = root;
    announce.type = a.manager;
    announce.data.data32[0] = time;
    announce.data.data32[1] = selection;
    announce.data.data32[2] = check;
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&announce));
    // Redirection is granted to one client at a time: the one that left may still hold it.
    const std::uint32_t rootMask =
        XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    while (true) {
        auto* error = xcb_request_check(c, xcb_change_window_attributes_checked(c, root, XCB_CW_EVENT_MASK, &rootMask));
        if (!error) break;
        free(error);
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const std::string name = "Stand-in";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, check, a.wmName, a.utf8, 8, static_cast<std::uint32_t>(name.size()), name.data());
    setCardinals(check, a.supportingCheck, XCB_ATOM_WINDOW, {check});
    setCardinals(root, a.supportingCheck, XCB_ATOM_WINDOW, {check});
    setCardinals(root, a.supported, XCB_ATOM_ATOM,
                 {a.clientList, a.activeWindow, a.wmStateNet, a.hidden, a.moveResize, a.requestExtents, a.frameExtents,
                  a.closeWindow, a.restack, a.wmDesktop, a.supportingCheck, a.numberOfDesktops, a.currentDesktop, a.workArea});
    setCardinals(root, a.numberOfDesktops, XCB_ATOM_CARDINAL, {1});
    setCardinals(root, a.currentDesktop, XCB_ATOM_CARDINAL, {0});
    setCardinals(root, a.workArea, XCB_ATOM_CARDINAL, {0, 0, screen.width_in_pixels, screen.height_in_pixels});
    setCardinals(root, a.activeWindow, XCB_ATOM_WINDOW, {XCB_NONE});
    order.clear();
    writeClientList();

    // The windows the one before left at the root; those it is still handing back (out of its
    // frames) arrive later (see main).
    auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    if (!tree) return true;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) adopt(children[i]);
    free(tree);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    bool replace = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--replace") replace = true;
        else if (arg == "--drops-first-show") dropsFirstShow = true;
        else if (arg == "--drops-shows" && i + 1 < argc) dropsShows = std::atoi(argv[++i]);
    }
    int screenNumber = 0;
    c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) return 1;
    auto iter = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&iter);
    const xcb_screen_t& screen = *iter.data;
    root = screen.root;
    a = Atoms{atom("WM_STATE"), atom("WM_CHANGE_STATE"), atom("_NET_CLIENT_LIST"), atom("_NET_ACTIVE_WINDOW"),
              atom("_NET_WM_STATE"), atom("_NET_WM_STATE_HIDDEN"), atom("_NET_MOVERESIZE_WINDOW"),
              atom("_NET_REQUEST_FRAME_EXTENTS"), atom("_NET_FRAME_EXTENTS"), atom("_NET_CLOSE_WINDOW"),
              atom("_NET_RESTACK_WINDOW"), atom("_NET_WM_DESKTOP"), atom("_NET_SUPPORTED"), atom("_NET_SUPPORTING_WM_CHECK"),
              atom("_NET_WM_NAME"), atom("UTF8_STRING"), atom("_NET_NUMBER_OF_DESKTOPS"), atom("_NET_CURRENT_DESKTOP"),
              atom("_NET_WORKAREA"), atom("MANAGER"), atom("STAND_IN_DROPPED_SHOWS")};
    if (!takeOver(replace, screenNumber, screen)) {
        std::fprintf(stderr, "stand-in: cannot take over the display\n");
        return 1;
    }
    xcb_flush(c);
    while (auto* event = xcb_wait_for_event(c)) {
        const auto type = event->response_type & 0x7f;
        const bool synthetic = event->response_type & 0x80;
        switch (type) {
        case XCB_MAP_REQUEST: {
            const auto w = reinterpret_cast<xcb_map_request_event_t*>(event)->window;
            // The server maps the windows the one before leaves; like any window manager that
            // takes over, this one keeps those it left iconic so.
            if (clients.contains(w)) show(w, mapRequest);
            else manage(w, readsIconic(w));
            break;
        }
        case XCB_CONFIGURE_REQUEST: {
            const auto& e = *reinterpret_cast<xcb_configure_request_event_t*>(event);
            std::vector<std::uint32_t> values;
            const std::pair<std::uint16_t, std::uint32_t> fields[] = {
                {XCB_CONFIG_WINDOW_X, static_cast<std::uint32_t>(e.x)},        {XCB_CONFIG_WINDOW_Y, static_cast<std::uint32_t>(e.y)},
                {XCB_CONFIG_WINDOW_WIDTH, e.width},                            {XCB_CONFIG_WINDOW_HEIGHT, e.height},
                {XCB_CONFIG_WINDOW_BORDER_WIDTH, e.border_width},              {XCB_CONFIG_WINDOW_SIBLING, e.sibling},
                {XCB_CONFIG_WINDOW_STACK_MODE, e.stack_mode}};
            for (const auto& [bit, value] : fields)
                if (e.value_mask & bit) values.push_back(value);
            configure(e.window, e.value_mask, values);
            break;
        }
        case XCB_UNMAP_NOTIFY: {
            const auto w = reinterpret_cast<xcb_unmap_notify_event_t*>(event)->window;
            auto it = clients.find(w);
            if (it == clients.end()) break;
            if (!synthetic && it->second.unmapsExpected > 0) {
                --it->second.unmapsExpected;
                break;
            }
            unmanage(w, true);  // withdrawn by the client
            break;
        }
        // The one before hands its windows back to the root as it leaves, after we took over.
        case XCB_REPARENT_NOTIFY: {
            const auto& e = *reinterpret_cast<xcb_reparent_notify_event_t*>(event);
            if (e.parent == root && !e.override_redirect) adopt(e.window);
            break;
        }
        case XCB_MAP_NOTIFY: {
            const auto& e = *reinterpret_cast<xcb_map_notify_event_t*>(event);
            if (e.event == root && !e.override_redirect) adopt(e.window);
            break;
        }
        case XCB_DESTROY_NOTIFY: unmanage(reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window, false); break;
        case XCB_CLIENT_MESSAGE: handleMessage(*reinterpret_cast<xcb_client_message_event_t*>(event)); break;
        case XCB_SELECTION_CLEAR:
            // Replaced: the next one takes the windows as they are.
            free(event);
            xcb_destroy_window(c, check);
            xcb_disconnect(c);
            return 0;
        default: break;
        }
        free(event);
        xcb_flush(c);
    }
    return 0;
}
