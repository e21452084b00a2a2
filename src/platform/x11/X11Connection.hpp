#pragma once
// One connection to the X server: the atoms the backend speaks, the extensions it uses, and
// the events it receives.
//
// Events travel in two steps. `pump()` reads whatever the server has sent and shows each
// event to the *observers* at once: they only note what has become stale in their caches and
// never call back into the engine, so `pump()` may run in the middle of any read. The events
// are queued, and on the next turn of the main loop `dispatch()` hands them to the
// *listeners*, which may call anything. Reads from a cache pump first, so a cached value is
// as fresh as what the server has told us.
//
// Reading the socket costs a system call. A caller that reads many values as one picture
// (a layout pass, the listeners of one dispatch) holds reads: the socket is read once, at
// the first pump of the hold (and once more after each sync); what arrives meanwhile is
// read after the hold ends.
//
// The connection counts *turns*: a new one begins before each event is handed to the
// listeners, before the main loop waits, after a sync, and when the last hold of reads ends.
// What runs in between (one listener, one timer's pass of the engine) may read the caches as
// one picture of the server (see X11Desktop); whoever reads after a hold sees what the
// server said meanwhile.

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Subscription.hpp"
#include "platform/linux/PollLoop.hpp"

namespace mosaro::platform::x11 {

// Atoms that the EWMH helper does not intern.
struct ExtraAtoms {
    xcb_atom_t WM_STATE = XCB_NONE;
    xcb_atom_t WM_CHANGE_STATE = XCB_NONE;
    xcb_atom_t EDID = XCB_NONE;
};

struct EventDeleter {
    void operator()(xcb_generic_event_t* e) const { std::free(e); }
};
using EventPtr = std::unique_ptr<xcb_generic_event_t, EventDeleter>;

// Owns a reply or an error of XCB (both allocated with malloc).
template <typename T>
struct Freed {
    void operator()(T* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, Freed<T>>;

class X11Connection {
public:
    // Connects to `displayName` (empty: $DISPLAY), interns the atoms and asks for the
    // extensions. The error says why no connection was made.
    static std::expected<std::unique_ptr<X11Connection>, std::string> open(const std::string& displayName = {});
    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    xcb_connection_t* xcb() const { return connection_; }
    xcb_ewmh_connection_t& ewmh() { return ewmh_; }
    const ExtraAtoms& atoms() const { return atoms_; }
    xcb_window_t root() const { return screen_->root; }
    const xcb_screen_t& screen() const { return *screen_; }
    int screenNumber() const { return screenNumber_; }
    const std::string& displayName() const { return displayName_; }

    // The first event code of RandR, when the server has RandR 1.5 or later (monitors).
    std::optional<std::uint8_t> randrEventBase() const { return randrEventBase_; }
    // The major opcode of XInput when the server has XInput 2.2 or later (raw events).
    std::optional<std::uint8_t> xinputOpcode() const { return xinputOpcode_; }
    bool hasXTest() const { return hasXTest_; }

    // Reads pending events into the queue (observers see them now). Never blocks. Outside a
    // hold, every call reads the socket (one system call when nothing is there): a cache read
    // that skipped it could answer for a window the server has already destroyed.
    void pump();
    // Until the returned token ends, pump reads the socket only once (see above). Holds nest;
    // the end of the outermost one begins a new turn.
    [[nodiscard]] Subscription holdReads();
    // Hands every queued event to the listeners, then flushes the requests they made; true
    // when there was any. `readSocket`: read what the server has sent first (the socket is
    // readable); otherwise only what XCB has read already (while waiting for a reply).
    bool dispatch(bool readSocket = true);
    // Sends buffered requests, after what the flush preparation adds.
    void flush();
    // Called before every flush and sync: requests that are gathered and sent in one go.
    void setFlushPreparation(std::function<void()> prepare) { prepareFlush_ = std::move(prepare); }
    // Waits until the server has handled every request sent so far (a round trip).
    void sync();
    // The current turn (see above); never 0.
    std::uint64_t turn() const { return turn_; }
    // The connection has failed for good (the server went away or refused a request).
    bool isBroken() const;

    using EventFunction = std::function<void(const xcb_generic_event_t&)>;
    [[nodiscard]] Subscription observe(EventFunction observer);
    [[nodiscard]] Subscription listen(EventFunction listener);
    // Called once, on the main loop, when the connection breaks.
    void setBrokenHandler(std::function<void()> handler) { brokenHandler_ = std::move(handler); }

    // Runs pump and dispatch on `loop`: when the socket is readable and before every wait
    // (XCB may have read events while waiting for a reply).
    void attach(PollLoop& loop);

    // The raw XInput events wanted on the root window; the union of all callers' wishes is
    // selected. No effect without XInput 2.2.
    void wantRawKeys(bool on);
    void wantRawButtons(bool on);

    // A property of 32-bit items (CARDINAL, WINDOW, ATOM), read now with one round trip.
    std::optional<std::vector<std::uint32_t>> cardinals(xcb_window_t window, xcb_atom_t property);
    xcb_atom_t intern(const std::string& name);

    // Sends a 32-bit client message to the root window the way the window manager expects
    // requests of other clients (substructure redirect and notify). Answers the request's
    // sequence number: events the server sends later carry this number or a higher one.
    std::uint32_t sendToRoot(xcb_window_t window, xcb_atom_t type, std::uint32_t d0, std::uint32_t d1 = 0, std::uint32_t d2 = 0,
                    std::uint32_t d3 = 0, std::uint32_t d4 = 0);

private:
    X11Connection() = default;
    void selectRawEvents();

    xcb_connection_t* connection_ = nullptr;
    xcb_ewmh_connection_t ewmh_{};
    bool ewmhReady_ = false;
    ExtraAtoms atoms_;
    xcb_screen_t* screen_ = nullptr;
    int screenNumber_ = 0;
    std::string displayName_;
    std::optional<std::uint8_t> randrEventBase_;
    std::optional<std::uint8_t> xinputOpcode_;
    bool hasXTest_ = false;

    std::deque<EventPtr> queue_;
    std::map<std::uint64_t, EventFunction> observers_;
    std::map<std::uint64_t, EventFunction> listeners_;
    std::uint64_t nextId_ = 1;
    bool dispatching_ = false;
    std::uint64_t turn_ = 1;
    int readHolds_ = 0;
    bool readUnderHold_ = false;  // the hold's one read of the socket has happened
    std::function<void()> prepareFlush_;
    bool brokenReported_ = false;
    std::function<void()> brokenHandler_;
    int rawKeyWishes_ = 0;
    int rawButtonWishes_ = 0;
    Subscription fdWatch_;
    Subscription hook_;
    // Reading the socket in a storm of events (see watchSocket).
    void watchSocket(PollLoop& loop);
    static constexpr double stormPace = 0.002;  // seconds between two reads that make a storm
    static constexpr double stormRest = 0.001;  // how long the socket then rests
    double lastSocketDispatch_ = -1;
    Subscription resumeWatch_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Whether a compositing manager runs on the screen: it owns the selection _NET_WM_CM_S<screen>
// (and keeps every window's content off-screen, blending translucent windows).
bool hasCompositingManager(xcb_connection_t* connection, int screen);

}  // namespace mosaro::platform::x11
