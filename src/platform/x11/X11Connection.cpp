/*
 * Opens and owns the XCB connection, and moves events from its socket to the code that subscribed
 * to them. open() sends the atom interning and the RandR, XInput and XTest queries as one batch
 * before awaiting any reply. pump() shows each event to the observers before queueing it, and
 * dispatch() hands the queue to the listeners, pumping again whenever the queue runs dry, then
 * flushes. readHolds_ and readUnderHold_ are shared by pump, holdReads, dispatch and sync, and
 * limit the socket to one read per hold. Every Subscription handed out checks alive_, so a token
 * that ends after the connection is gone does nothing.
 */
#include "platform/x11/X11Connection.hpp"

#include <xcb/randr.h>
#include <xcb/xinput.h>
#include <xcb/xtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/support/MosaroLog.hpp"

namespace mosaro::platform::x11 {

std::expected<std::unique_ptr<X11Connection>, std::string> X11Connection::open(const std::string& displayName) {
    std::unique_ptr<X11Connection> c(new X11Connection());
    int screen = 0;
    // An empty name passes null, which makes XCB take $DISPLAY; `screen` receives the screen
    // number the name selects.
    c->connection_ = xcb_connect(displayName.empty() ? nullptr : displayName.c_str(), &screen);
    if (!c->connection_ || xcb_connection_has_error(c->connection_)) {
        // The message names $DISPLAY when no name was given, since that is the display XCB tried.
        const char* shown = displayName.empty() ? std::getenv("DISPLAY") : displayName.c_str();
        return std::unexpected(std::string("cannot connect to the X display ") + (shown ? shown : "(DISPLAY not set)"));
    }
    c->displayName_ = displayName;
    c->screenNumber_ = screen;
    auto roots = xcb_setup_roots_iterator(xcb_get_setup(c->connection_));
    // The root is found by stepping the setup's screen list `screen` times; a list that runs out
    // first leaves rem at 0, and open fails.
    for (int i = 0; i < screen && roots.rem; ++i) xcb_screen_next(&roots);
    if (!roots.rem) return std::unexpected(std::string("the X display has no screen ") + std::to_string(screen));
    c->screen_ = roots.data;

    // Every round trip of the setup is started before the first answer is awaited.
    xcb_intern_atom_cookie_t* ewmhCookies = xcb_ewmh_init_atoms(c->connection_, &c->ewmh_);
    // The length arguments are the byte lengths of the names: "WM_STATE" has 8 characters,
    // "WM_CHANGE_STATE" 15, "EDID" 4.
    auto wmState = xcb_intern_atom(c->connection_, 0, 8, "WM_STATE");
    auto wmChangeState = xcb_intern_atom(c->connection_, 0, 15, "WM_CHANGE_STATE");
    auto edid = xcb_intern_atom(c->connection_, 0, 4, "EDID");
    auto randr = xcb_randr_query_version(c->connection_, 1, 5);
    auto xinputData = xcb_get_extension_data(c->connection_, &xcb_input_id);
    std::optional<xcb_input_xi_query_version_cookie_t> xinput;
    // XI_QueryVersion is only sent when the extension is present, so its cookie is optional and
    // its reply is only awaited then.
    if (xinputData && xinputData->present) xinput = xcb_input_xi_query_version(c->connection_, 2, 2);
    auto xtestData = xcb_get_extension_data(c->connection_, &xcb_test_id);

    // A failure here returns before ewmhReady_ is set, so the destructor skips the EWMH wipe.
    if (!xcb_ewmh_init_atoms_replies(&c->ewmh_, ewmhCookies, nullptr))
        return std::unexpected(std::string("the X server did not answer the atom requests"));
    c->ewmhReady_ = true;
    // A failed intern gives XCB_NONE instead of an error, and the connection still opens.
    auto atom = [&](xcb_intern_atom_cookie_t cookie) {
        Reply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(c->connection_, cookie, nullptr));
        return r ? r->atom : XCB_NONE;
    };
    c->atoms_.WM_STATE = atom(wmState);
    c->atoms_.WM_CHANGE_STATE = atom(wmChangeState);
    c->atoms_.EDID = atom(edid);

    Reply<xcb_randr_query_version_reply_t> rv(xcb_randr_query_version_reply(c->connection_, randr, nullptr));
    // Only 1.5 or later counts: 1.5 and 2.0 pass, 1.4 fails. Otherwise randrEventBase_ stays empty
    // and RandR is neither selected nor recognised in events.
    if (rv && (rv->major_version > 1 || (rv->major_version == 1 && rv->minor_version >= 5))) {
        if (auto* data = xcb_get_extension_data(c->connection_, &xcb_randr_id); data && data->present)
            c->randrEventBase_ = data->first_event;
    }
    if (xinput) {
        Reply<xcb_input_xi_query_version_reply_t> xv(xcb_input_xi_query_version_reply(c->connection_, *xinput, nullptr));
        // Same rule for XInput: 2.2 or later, else xinputOpcode_ stays empty and selectRawEvents
        // does nothing.
        if (xv && (xv->major_version > 2 || (xv->major_version == 2 && xv->minor_version >= 2)))
            c->xinputOpcode_ = xinputData->major_opcode;
    }
    c->hasXTest_ = xtestData && xtestData->present;
    // Every reply above may have come back while the connection broke in between; such a
    // connection is refused.
    if (xcb_connection_has_error(c->connection_)) return std::unexpected(std::string("the X connection failed during setup"));
    return c;
}

X11Connection::~X11Connection() {
    *alive_ = false;
    resumeWatch_.reset();
    fdWatch_.reset();
    hook_.reset();
    if (ewmhReady_) xcb_ewmh_connection_wipe(&ewmh_);
    if (connection_) {
        xcb_flush(connection_);
        xcb_disconnect(connection_);
    }
}

bool X11Connection::isBroken() const { return xcb_connection_has_error(connection_) != 0; }

void X11Connection::pump() {
    auto take = [&](xcb_generic_event_t* raw) {
        EventPtr event(raw);
        for (const auto& [id, observer] : observers_) observer(*event);
        queue_.push_back(std::move(event));
    };
    // What XCB holds already, then (one system call) what waits on the socket.
    while (auto* raw = xcb_poll_for_queued_event(connection_)) take(raw);
    // Under a hold only the first pump reads the socket: it sets readUnderHold_, and later pumps
    // take only what XCB holds already.
    if (readHolds_ > 0) {
        if (readUnderHold_) return;
        readUnderHold_ = true;
    }
    // One read fills XCB's buffer at most (128 plain events): a full one may have left more.
    constexpr std::size_t fullRead = 100;
    while (auto* raw = xcb_poll_for_event(connection_)) {
        std::size_t read = 1;
        take(raw);
        for (; auto* more = xcb_poll_for_queued_event(connection_); ++read) take(more);
        if (read < fullRead) break;
    }
}

Subscription X11Connection::holdReads() {
    // Only the outermost hold resets readUnderHold_; inner holds just count up.
    if (readHolds_++ == 0) readUnderHold_ = false;
    std::weak_ptr<bool> alive = alive_;
    return Subscription([this, alive] {
        // Ending the last hold begins a new turn, so readers after it see what the server said
        // meanwhile.
        if (auto a = alive.lock(); a && *a && --readHolds_ == 0) ++turn_;
    });
}

bool X11Connection::dispatch(bool readSocket) {
    // A nested call, from inside a listener, returns false and leaves the queue to the running
    // dispatch, which keeps events in order.
    if (dispatching_) return false;
    dispatching_ = true;
    // The listeners read the caches as often as they like: the socket has just been read.
    auto hold = holdReads();
    // With readSocket false the hold's one read is marked as done, so pump only takes what XCB
    // read while waiting for replies.
    if (!readSocket) readUnderHold_ = true;
    pump();
    const bool any = !queue_.empty();
    while (!queue_.empty()) {
        EventPtr event = std::move(queue_.front());
        queue_.pop_front();
        ++turn_;
        // A listener may remove itself or another one.
        std::vector<std::uint64_t> ids;
        for (const auto& [id, listener] : listeners_) ids.push_back(id);
        for (auto id : ids)
            if (auto it = listeners_.find(id); it != listeners_.end()) {
                // The listener is copied before the call, so a listener that erases itself does
                // not destroy the function it is running.
                auto listener = it->second;
                listener(*event);
            }
        // Refills only once the queue is empty. Events that XCB read while a listener waited for a
        // reply are handed out in the same dispatch.
        if (queue_.empty()) pump();
    }
    dispatching_ = false;
    flush();
    // Reported once only. The socket watch is dropped so the loop stops polling a dead descriptor.
    if (isBroken() && !brokenReported_) {
        brokenReported_ = true;
        MosaroLog::windows.error("The connection to the X server was lost.");
        fdWatch_.reset();
        if (brokenHandler_) brokenHandler_();
    }
    return any;
}

void X11Connection::flush() {
    if (prepareFlush_) prepareFlush_();
    xcb_flush(connection_);
}

void X11Connection::sync() {
    if (prepareFlush_) prepareFlush_();
    // GetInputFocus serves only as a round trip; its reply is discarded.
    Reply<xcb_get_input_focus_reply_t> r(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    ++turn_;
    // Everything the server sent before its reply has been read with it; a hold may look once more.
    readUnderHold_ = false;
}

Subscription X11Connection::observe(EventFunction observer) {
    // observe and listen share nextId_, so an id names one entry in either map.
    auto id = nextId_++;
    observers_.emplace(id, std::move(observer));
    std::weak_ptr<bool> alive = alive_;
    return Subscription([this, alive, id] {
        if (auto a = alive.lock(); a && *a) observers_.erase(id);
    });
}

Subscription X11Connection::listen(EventFunction listener) {
    auto id = nextId_++;
    listeners_.emplace(id, std::move(listener));
    std::weak_ptr<bool> alive = alive_;
    return Subscription([this, alive, id] {
        if (auto a = alive.lock(); a && *a) listeners_.erase(id);
    });
}

void X11Connection::watchSocket(PollLoop& loop) {
    fdWatch_ = loop.watch(xcb_get_file_descriptor(connection_), POLLIN, [this, &loop](short) {
        // In a storm of events (a window manager hiding or showing many windows, a few
        // events each) the loop would wake for every few of them: once one read follows the
        // last within a storm's pace, the socket rests a moment and the next read takes all
        // that has gathered. A lone event (a key) is read at once.
        const double now = loop.now().count();
        // A worked case, in the seconds of stormPace: reads at 1.0000 and 1.0015 are 0.0015 apart,
        // which is under 0.002. That is a storm, so the watch is dropped and comes back after
        // 0.001.
        const bool storm = now - lastSocketDispatch_ < stormPace;
        lastSocketDispatch_ = now;
        dispatch(true);
        // fdWatch_ is empty when dispatch found the connection broken and dropped it.
        if (!storm || !fdWatch_) return;  // (the connection broke while dispatching)
        fdWatch_.reset();
        resumeWatch_ = loop.schedule(Duration(stormRest), [this, &loop] {
            // A connection that broke during the rest is not watched again.
            if (!isBroken()) watchSocket(loop);
        });
    });
}

void X11Connection::attach(PollLoop& loop) {
    watchSocket(loop);
    // Before the wait only what XCB read while waiting for a reply: the wait itself tells
    // when the socket has more.
    hook_ = loop.beforeWait([this] {
        // Requests made outside any dispatch reach the server before the loop sleeps.
        flush();
        const bool handled = dispatch(false);
        // Each wait of the loop begins a new turn, so a timer's pass after the wait reads one
        // fresh picture.
        ++turn_;
        return handled;
    });
}

void X11Connection::wantRawKeys(bool on) {
    // Wishes are counted: two callers asking and one withdrawing still leaves the events selected.
    rawKeyWishes_ += on ? 1 : -1;
    selectRawEvents();
}

void X11Connection::wantRawButtons(bool on) {
    rawButtonWishes_ += on ? 1 : -1;
    selectRawEvents();
}

void X11Connection::selectRawEvents() {
    if (!xinputOpcode_) return;
    // XI_SelectEvents reads mask_len 32-bit words right after the head, so the single mask word
    // must follow it directly.
    struct {
        xcb_input_event_mask_t head;
        std::uint32_t mask;
    } selection{};
    selection.head.deviceid = XCB_INPUT_DEVICE_ALL_MASTER;
    selection.head.mask_len = 1;
    if (rawKeyWishes_ > 0) selection.mask |= XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE;
    if (rawButtonWishes_ > 0) selection.mask |= XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS;
    // The selection replaces the earlier one on the root; with no wish left the mask is 0 and the
    // raw events stop.
    xcb_input_xi_select_events(connection_, root(), 1, &selection.head);
    flush();
}

std::optional<std::vector<std::uint32_t>> X11Connection::cardinals(xcb_window_t window, xcb_atom_t property) {
    Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 16), nullptr));
    // A missing property or one of another format gives nullopt; an empty 32-bit property gives an
    // empty vector.
    if (!r || r->format != 32 || r->type == XCB_NONE) return std::nullopt;
    auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(r.get()));
    auto n = static_cast<std::size_t>(xcb_get_property_value_length(r.get())) / 4;
    return std::vector<std::uint32_t>(data, data + n);
}

xcb_atom_t X11Connection::intern(const std::string& name) {
    Reply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr));
    return r ? r->atom : XCB_NONE;
}

std::uint32_t X11Connection::sendToRoot(xcb_window_t window, xcb_atom_t type, std::uint32_t d0, std::uint32_t d1, std::uint32_t d2,
                               std::uint32_t d3, std::uint32_t d4) {
    xcb_client_message_event_t event;
    // All 32 bytes of the event go to the server, so the padding and the unused fields are zeroed.
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    event.data.data32[0] = d0;
    event.data.data32[1] = d1;
    event.data.data32[2] = d2;
    event.data.data32[3] = d3;
    event.data.data32[4] = d4;
    // Not propagated, but sent with the masks EWMH prescribes for requests to the window manager.
    return xcb_send_event(connection_, 0, root(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                          reinterpret_cast<const char*>(&event))
        .sequence;
}

bool hasCompositingManager(xcb_connection_t* c, int screen) {
    // For screen 0 the selection is "_NET_WM_CM_S0".
    const auto name = "_NET_WM_CM_S" + std::to_string(screen);
    Reply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr));
    if (!atom) return false;
    // Two round trips: the intern, then the owner query. No owner means no compositing manager.
    Reply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr));
    return owner && owner->owner != XCB_NONE;
}

}  // namespace mosaro::platform::x11
