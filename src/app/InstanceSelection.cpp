/*
 * Keeps one instance per X screen by means of a selection named _MOSARO_S plus the screen number.
 * probe asks whether that selection has an owner without creating the name. acquire creates an
 * unmapped input-only window carrying a title and the process id, and takes a server timestamp
 * from its own property change. It then takes the selection under a server grab and announces it
 * with a MANAGER message on the root window. The open connection moves into the returned object,
 * so ownership lasts as long as that object. verdict turns an owned state into exit code 1 and a
 * message for a start that would otherwise go on.
 */
#include "app/InstanceSelection.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <variant>

namespace mosaro::app {

namespace {

// An X connection, closed with the object.
struct Connection {
    xcb_connection_t* xcb = nullptr;
    int screenNumber = 0;
    xcb_screen_t* screen = nullptr;

    // xcb_connect sets screenNumber from the display name, so ":0.1" gives 1. That index is looked
    // up among the setup's roots, and screen stays null if there is no such root.
    explicit Connection(const char* display) {
        xcb = xcb_connect(display, &screenNumber);
        // A failed connection still holds a handle, which the destructor disconnects.
        if (xcb_connection_has_error(xcb) != 0) return;
        auto roots = xcb_setup_roots_iterator(xcb_get_setup(xcb));
        for (int i = 0; roots.rem > 0; ++i, xcb_screen_next(&roots))
            if (i == screenNumber) screen = roots.data;
    }
    ~Connection() {
        if (xcb != nullptr) xcb_disconnect(xcb);
    }
    // Asked again after requests, since a connection can break part way.
    bool usable() const { return xcb_connection_has_error(xcb) == 0 && screen != nullptr; }
    // Hands the connection over, so the destructor no longer closes it.
    xcb_connection_t* release() { return std::exchange(xcb, nullptr); }

    // XCB_NONE when `onlyIfExists` and the server has never heard the name.
    xcb_atom_t atom(const std::string& name, bool onlyIfExists) const {
        // Blocks for the reply; an error reply comes back as null and counts as XCB_NONE.
        auto* reply = xcb_intern_atom_reply(
            xcb, xcb_intern_atom(xcb, onlyIfExists ? 1 : 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr);
        const xcb_atom_t atom = reply != nullptr ? reply->atom : XCB_NONE;
        // XCB replies are the caller's to free; freeing null does nothing.
        std::free(reply);
        return atom;
    }
    xcb_window_t owner(xcb_atom_t selection) const {
        auto* reply = xcb_get_selection_owner_reply(xcb, xcb_get_selection_owner(xcb, selection), nullptr);
        const xcb_window_t owner = reply != nullptr ? reply->owner : XCB_NONE;
        std::free(reply);
        return owner;
    }
};

// $DISPLAY as it may stand in one line: control characters as \xHH.
std::string shownDisplay() {
    const char* display = std::getenv("DISPLAY");
    std::string out;
    // An unset DISPLAY shows as empty; ":0" followed by a newline shows as :0\x0a.
    for (const unsigned char c : std::string(display != nullptr ? display : "")) {
        if (c < 0x20 || c == 0x7f) {
            char escaped[8];
            // Four characters plus the terminator fit in 8.
            std::snprintf(escaped, sizeof(escaped), "\\x%02x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace

// Screen 0 gives _MOSARO_S0.
std::string InstanceSelection::name(int screen) { return "_MOSARO_S" + std::to_string(screen); }

InstanceSelection::State InstanceSelection::probe(const char* display) {
    Connection connection(display);
    if (!connection.usable()) return State::noDisplay;
    // A name the server has never heard has never been owned.
    const xcb_atom_t selection = connection.atom(name(connection.screenNumber), true);
    // An XCB_NONE that came from a broken connection means no display rather than a free name.
    if (selection == XCB_NONE) return connection.usable() ? State::free : State::noDisplay;
    const xcb_window_t owner = connection.owner(selection);
    // The owner query can fail the same way, so the connection is checked again.
    if (!connection.usable()) return State::noDisplay;
    return owner == XCB_NONE ? State::free : State::owned;
}

InstanceSelection::Acquired InstanceSelection::acquire(const char* display) {
    Connection connection(display);
    if (!connection.usable()) return {};
    xcb_connection_t* c = connection.xcb;
    const xcb_atom_t selection = connection.atom(name(connection.screenNumber), false);
    const xcb_atom_t manager = connection.atom("MANAGER", false);
    const xcb_atom_t pidAtom = connection.atom("_NET_WM_PID", false);
    // Unlike probe, the names are created here, so XCB_NONE only means a failed request.
    if (!connection.usable() || selection == XCB_NONE || manager == XCB_NONE || pidAtom == XCB_NONE) return {};

    // The owner window: never mapped, never managed, and it tells whose it is.
    const xcb_window_t window = xcb_generate_id(c);
    // Values follow the mask bits in order: override-redirect on, then property-change events, so
    // the pid change comes back as a notice.
    const std::uint32_t values[] = {1, XCB_EVENT_MASK_PROPERTY_CHANGE};
    // A 1x1 window at -1,-1 on the root screen, input-only.
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, connection.screen->root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    const char title[] = "Mosaro";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, sizeof(title) - 1, title);
    // The selection is taken with a time of the server, never CurrentTime: the time of the
    // notice of this change.
    const std::uint32_t pid = static_cast<std::uint32_t>(::getpid());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, pidAtom, XCB_ATOM_CARDINAL, 32, 1, &pid);
    xcb_flush(c);
    xcb_timestamp_t time = XCB_CURRENT_TIME;
    // Waits for the PropertyNotify of the pid on this window and discards other events; a null
    // event means the connection ended.
    while (time == XCB_CURRENT_TIME) {
        xcb_generic_event_t* event = xcb_wait_for_event(c);
        if (event == nullptr) return {};
        // The top bit marks events sent by clients; masking it off also lets such a PropertyNotify
        // match.
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
            const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            if (notify->window == window && notify->atom == pidAtom) time = notify->time;
        }
        std::free(event);
    }

    // Looked at and taken in one step: no other client runs in between.
    xcb_grab_server(c);
    xcb_window_t owner = connection.owner(selection);
    if (owner == XCB_NONE) {
        // Set only while unowned; reading the owner again shows whether the set took effect.
        xcb_set_selection_owner(c, window, selection, time);
        owner = connection.owner(selection);
    }
    xcb_ungrab_server(c);
    xcb_flush(c);
    if (!connection.usable()) return {};
    // The selection has an owner other than this window: the instance is reported as owned, with
    // no object.
    if (owner != window) return Acquired{State::owned, nullptr};

    // Announces the new owner on the root window: timestamp, selection atom and owner window, as
    // the MANAGER convention lays out.
    xcb_client_message_event_t announcement{};
    announcement.response_type = XCB_CLIENT_MESSAGE;
    announcement.format = 32;
    announcement.window = connection.screen->root;
    announcement.type = manager;
    announcement.data.data32[0] = time;
    announcement.data.data32[1] = selection;
    announcement.data.data32[2] = window;
    // Not propagated; delivered to root-window clients that selected StructureNotify.
    xcb_send_event(c, 0, connection.screen->root, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&announcement));
    xcb_flush(c);
    // The connection moves into the object; release keeps the local Connection from closing it.
    return Acquired{State::free, std::unique_ptr<InstanceSelection>(new InstanceSelection(connection.release(), window))};
}

InstanceSelection::~InstanceSelection() {
    // The window, and with it the selection, goes with the connection.
    xcb_disconnect(connection_);
}

std::optional<URLIntake::Finished> InstanceSelection::verdict(const URLIntake::Start& start, const std::vector<std::string>& urls,
                                                              State state) {
    // Only an owned selection gives a verdict, and a start that has already finished keeps its own
    // outcome.
    if (state != State::owned || std::holds_alternative<URLIntake::Finished>(start)) return std::nullopt;
    const std::string display = "Mosaro l\u00e4uft auf diesem Bildschirm (DISPLAY=" + shownDisplay() + ") schon";
    // Without URLs there was nothing to hand over: exit code 1 and a note that nothing started.
    if (urls.empty()) return URLIntake::Finished{1, display + "; es wurde nichts gestartet."};
    // This start holds the lock of its directory: the instance does not listen there.
    const auto* instance = std::get_if<URLIntake::BecomeInstance>(&start);
    // Names the directory when this start would have become the instance, else the environment as
    // a whole.
    const std::string where = instance != nullptr ? "\u00fcber " + instance->directory.path.string() : "aus dieser Umgebung";
    return URLIntake::Finished{1, display + ", ist aber " + where +
                                      " nicht erreichbar (anderes XDG_RUNTIME_DIR, entferntes Verzeichnis oder anderer "
                                      "Benutzer); die URLs wurden nicht \u00fcbergeben."};
}

}  // namespace mosaro::app
