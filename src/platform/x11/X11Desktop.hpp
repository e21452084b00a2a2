#pragma once
// What the backend knows of the X desktop: the window manager's client list, the properties
// and geometry of every client, the active window, the current desktop and the monitors.
//
// Everything is cached and marked stale by the server's events (PropertyNotify on the root
// window and on every client, ConfigureNotify of any window, RandR notifications), so the
// engine's frequent reads cost no round trip while nothing changes. A stale part is read
// again in one batch: every request of the batch is sent before the first reply is awaited.
//
// Coordinates: the cache keeps X root coordinates; `toEngine`/`toRoot` translate to the
// engine's coordinates, whose origin is the top-left corner of the primary monitor.

#include <sys/types.h>
#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/support/Geometry.hpp"
#include "platform/Clock.hpp"
#include "platform/x11/X11Connection.hpp"

namespace mosaro::platform::x11 {

struct FrameExtents {
    double left = 0, right = 0, top = 0, bottom = 0;
    bool operator==(const FrameExtents&) const = default;
};

// What the engine keeps on a managed window for a later run (see WindowMemo); the frame in
// root coordinates.
struct StoredMemo {
    std::int32_t workspace = 1;
    bool floating = false;
    std::int32_t order = 0;
    Rect frame;
    bool operator==(const StoredMemo&) const = default;
};

struct ClientProperties {
    std::optional<pid_t> pid;       // _NET_WM_PID
    std::string instanceName;       // WM_CLASS, first string
    std::string className;          // WM_CLASS, second string
    std::optional<std::string> title;  // _NET_WM_NAME, else WM_NAME
    std::vector<xcb_atom_t> types;  // _NET_WM_WINDOW_TYPE, in the client's order of preference
    std::vector<xcb_atom_t> states;  // _NET_WM_STATE
    std::optional<std::uint32_t> wmState;  // the ICCCM state (1 normal, 3 iconic)
    // The requests that read `wmState` and `states` (sequence numbers): what they say is what
    // the server held when it answered them, after every request sent before.
    std::uint32_t wmStateRead = 0, statesRead = 0;
    std::optional<Size> minimumSize, maximumSize;  // WM_NORMAL_HINTS, client area
    xcb_window_t transientFor = XCB_NONE;
    std::optional<std::uint32_t> desktop;  // _NET_WM_DESKTOP (0xffffffff: every desktop)
    FrameExtents extents;                  // _NET_FRAME_EXTENTS
    // _NET_WM_STRUT_PARTIAL (or _NET_WM_STRUT widened to full edges): left, right, top,
    // bottom, then the start and end of each edge's span.
    std::optional<std::array<std::uint32_t, 12>> strut;
    // Mosaro's own marks (see X11Desktop::markHidden and writeMemo), root coordinates.
    std::optional<Rect> hiddenMark;
    std::optional<StoredMemo> memo;

    bool has(xcb_atom_t state) const;
};

// A window the backend hid because it was sent beyond every screen edge.
struct ParkedWindow {
    Point at;                 // the position it was sent to, engine coordinates
    std::uint32_t requested = 0;  // the request to iconify it (sequence number)
    bool seenIconic = false;  // the window manager has iconified it since
    // Found iconic with the mark (see X11WindowService::parkedAt): the window manager that
    // runs took it in iconic, and may keep its window mapped inside a hidden frame, where a
    // map request shows nothing (metacity).
    bool takenOver = false;
    xcb_window_t hiddenUnder = XCB_NONE;  // the window manager (check window) asked to hide it
};

struct Monitor {
    Rect frame;  // root coordinates
    std::string name;
    std::uint32_t serialNumber = 0;
    std::optional<std::uint32_t> output;
    bool primary = false;
    bool operator==(const Monitor&) const = default;
};

class X11Desktop {
public:
    explicit X11Desktop(X11Connection& connection);
    ~X11Desktop();
    X11Desktop(const X11Desktop&) = delete;
    X11Desktop& operator=(const X11Desktop&) = delete;

    X11Connection& connection() { return connection_; }

    // The managed clients in the window manager's order (_NET_CLIENT_LIST), with their
    // properties read. Windows that vanished while being read are left out. A copy: any
    // later read may refresh the list.
    std::vector<xcb_window_t> clients();
    bool isClient(xcb_window_t window);
    // The properties of a client (read in a batch with every other client that needs it);
    // null when the window is not a client (any more). Shared: a later read may replace the
    // cache entry while the caller still looks at this one.
    std::shared_ptr<const ClientProperties> properties(xcb_window_t window);
    // The outer frame (decoration included) of each window in root coordinates, read in one
    // batch; absent for windows that are gone.
    std::vector<std::optional<Rect>> outerFrames(std::span<const xcb_window_t> windows);
    std::optional<Rect> outerFrame(xcb_window_t window);

    // The process of a client: _NET_WM_PID, else a stand-in (a negative number, one per X
    // client connection) so that windows of programs that do not say still form an
    // application.
    pid_t processOf(xcb_window_t window);
    xcb_window_t activeWindow();
    std::optional<std::uint32_t> currentDesktop();
    bool isOnCurrentDesktop(const ClientProperties& properties);
    // Iconic by the window manager (ICCCM state, else _NET_WM_STATE_HIDDEN).
    bool isIconic(const ClientProperties& properties) const;
    // Whether the state `isIconic` judges by was read after the request `sequence`.
    static bool stateReadAfter(const ClientProperties& properties, std::uint32_t sequence);

    // Monitors, the primary first; never empty (without RandR: the root window).
    const std::vector<Monitor>& monitors();
    Point origin();
    // The root window's size (the struts are measured from its edges).
    Size rootSize();
    Rect toEngine(const Rect& root) { return root.offsetBy(-origin().x, -origin().y); }
    Point toRoot(Point engine) { return Point{engine.x + origin().x, engine.y + origin().y}; }

    // Where the backend parked a window that was sent beyond every screen edge (engine
    // coordinates); see X11WindowService.
    std::map<xcb_window_t, ParkedWindow>& parked() { return parked_; }

    // The mark a hidden window carries on the server for as long as it is hidden: the outer
    // frame it had when it was last shown (root coordinates). It outlives this process, so
    // that a later run finds and shows again what a crashed one left hidden.
    // The marks and their removals are gathered and sent at the next flush, after what the
    // window manager is asked in the same pass: it hides and shows first, and handles the
    // notices of our own marks afterwards.
    void markHidden(xcb_window_t window, const Rect& shownFrame);
    void clearHiddenMark(xcb_window_t window);
    // The mark as we have last said it (written or still to be written), else as read.
    std::optional<Rect> hiddenMarkOf(xcb_window_t window, const ClientProperties& properties) const;
    // Sends the gathered marks and removals now (before the flush, and before marks are read).
    void writeMarks();
    // Every listed client that carries the mark, with the frame it holds (one batch).
    std::vector<std::pair<xcb_window_t, Rect>> hiddenWindows();
    // The memo a managed window carries for a later run (_MOSARO_MANAGED: workspace,
    // floating, order, x, y, width, height as INTEGERs); nullopt removes it.
    void writeMemo(xcb_window_t window, const std::optional<StoredMemo>& memo);
    // Removes the memo of every listed client.
    void clearMemos();
    // The top-level windows (children of the root) that carry the mark or a memo, with what
    // it takes to show one without a window manager, read in one batch. While none runs, the
    // clients the last one managed are top-level windows again.
    struct TopLevelWindow {
        xcb_window_t window = XCB_NONE;
        std::optional<Rect> mark;  // root coordinates
        bool memo = false;
        std::vector<xcb_atom_t> states;  // _NET_WM_STATE
        FrameExtents extents;            // as the last window manager left them
        std::optional<Size> minimumSize;  // WM_NORMAL_HINTS, client area
        Rect geometry;                   // the window with its border, root coordinates
    };
    std::vector<TopLevelWindow> markedTopLevelWindows();

    // The listed clients of one process, in the window manager's order (empty when none);
    // grouped once per change of the list or of a client's properties.
    const std::vector<xcb_window_t>& clientsOf(pid_t pid);
    // The processes with listed clients, in the order of their first client.
    const std::vector<pid_t>& processes();

    // Counts the batches of requests sent (benchmarks and tests look at it).
    std::uint64_t roundTrips() const { return roundTrips_; }
    // Counts the client lists taken in id by id; a list read that equals the last one is
    // not (tests look at it: a client may rewrite a long list as often as it likes).
    std::uint64_t clientListWalks() const { return clientListWalks_; }

    // Once the server has told nothing new for `quiet`, reads what its news made stale (the
    // client list, properties, geometry), so that the engine's next pass (a key, a click, a
    // command) acts at once instead of waiting for answers first. Off until called.
    void readAheadWhenQuiet(Scheduler& timers, const Clock& clock, Duration quiet);

private:
    struct Client {
        std::shared_ptr<const ClientProperties> properties;
        std::uint16_t staleFields = 0;   // the fields of `properties` to read again
        std::optional<Rect> inner;       // the client window with its border, root coordinates
        std::uint64_t innerEpoch = 0;    // valid while equal to geometryEpoch_
        xcb_window_t frame = XCB_NONE;   // the window manager's frame around it (once known)
        // Where the window manager keeps the client (the inside's top-left, root
        // coordinates): read while its frame held all of it, or announced to the client.
        std::optional<Point> settledOrigin;
        bool gone = false;
        // Its window was destroyed while we watched it. The server gives the ids of a closed
        // connection to the next one: a list that names the id after that may name a new
        // window of another client, and the id is read again then (for as long as a read
        // finds no window, with every change of the list).
        bool ended = false;
        // Notices still to come of our own writes of the mark and the memo: the cache holds
        // what we wrote, so they change nothing.
        std::uint16_t markEchoes = 0, memoEchoes = 0;
    };
    // What we write of our own properties goes into the cache at once (when the cached field
    // is fresh), and its notice is expected.
    template <typename Apply>
    void wroteOwn(xcb_window_t window, std::uint16_t field, bool removal, Apply apply);

    void observe(const xcb_generic_event_t& event);
    // Takes the server's news (see X11Connection): the first read of a turn learns all of it;
    // later reads of the same turn learn at once of windows that are gone, while changed
    // properties and geometry wait for the next turn. A pass of the engine thus reads one
    // picture of the desktop, and the window manager answering the pass's own first requests
    // does not make the rest of the pass read every window again (a round trip each, for
    // values still on the move).
    void takeNews();
    // Takes the server's news and reads what has become stale (client list, properties).
    void refresh();
    void readClientList();
    void readProperties(std::span<const xcb_window_t> windows);
    // The geometry of the clients whose geometry is not known, asked in one batch (sent at
    // once) and taken in (waiting for the replies).
    struct GeometryRequest {
        xcb_window_t window;
        xcb_translate_coordinates_cookie_t position;
        xcb_get_geometry_cookie_t geometry;
        std::optional<xcb_query_tree_cookie_t> tree;     // while its frame is not known
        std::optional<xcb_get_geometry_cookie_t> frame;  // once it is
        std::uint64_t epoch;
    };
    // `knownOnly`: only of the clients whose properties have been read.
    std::vector<GeometryRequest> askGeometry(bool knownOnly);
    void takeGeometry(const std::vector<GeometryRequest>& pending);
    bool geometryStale(xcb_window_t window, const Client& data) const;
    // The mark of a window we parked, which stands for its frame while it is hidden.
    const std::optional<Rect>* markOf(xcb_window_t window, const Client& data) const;
    void readMonitors();
    void groupByProcess();
    // processOf without taking the server's news first (safe while walking the list).
    pid_t cachedProcessOf(xcb_window_t window);
    // The geometry of one window (a client or a frame around one) is no longer known.
    void geometryChanged(xcb_window_t window);

    X11Connection& connection_;
    Subscription observer_;
    std::vector<xcb_window_t> clientList_;  // without the ids known to be gone
    std::vector<std::uint32_t> listedIds_;   // _NET_CLIENT_LIST as last read
    bool clientListStale_ = true;
    std::unordered_map<xcb_window_t, Client> clientData_;
    bool propertiesMissing_ = false;  // some client's properties are to be read
    bool someGone_ = false;           // some listed client has vanished
    bool endedListed_ = false;        // an id the list names is that of a window destroyed since
    std::uint64_t geometryEpoch_ = 1;
    xcb_window_t active_ = XCB_NONE;
    bool activeStale_ = true;
    std::optional<std::uint32_t> desktop_;
    bool desktopStale_ = true;
    std::vector<Monitor> monitors_;
    Size rootSize_;
    bool monitorsStale_ = true;
    std::map<std::uint32_t, pid_t> standInPids_;
    std::map<xcb_window_t, ParkedWindow> parked_;
    xcb_atom_t hiddenMark_ = XCB_NONE;
    // Marks to write (a frame) or remove (none), oldest first; one entry per window.
    std::vector<std::pair<xcb_window_t, std::optional<std::array<std::int32_t, 4>>>> pendingMarks_;
    void gatherMark(xcb_window_t window, std::optional<std::array<std::int32_t, 4>> mark);
    xcb_atom_t memo_ = XCB_NONE;
    // The client properties that `readProperties` reads, with the field of ClientProperties
    // each one fills (a bit of Client::staleFields); changes of others are of no interest.
    std::vector<std::pair<xcb_atom_t, std::uint16_t>> readAtoms_;
    // The top-level frame window of each client whose frame is known.
    std::unordered_map<xcb_window_t, xcb_window_t> clientOfFrame_;
    bool groupsStale_ = true;
    std::unordered_map<pid_t, std::vector<xcb_window_t>> byProcess_;
    std::vector<pid_t> processOrder_;
    std::uint64_t roundTrips_ = 0;
    std::uint64_t clientListWalks_ = 0;
    std::uint64_t newsTurn_ = 0;  // the turn whose news has been taken
    // Reading ahead (see readAheadWhenQuiet): when the last news came, and the timer that
    // looks whether it has been quiet since.
    struct ReadAhead {
        Scheduler* timers;
        const Clock* clock;
        Duration quiet;
        MonotonicTime lastNews{};
        Subscription timer;
    };
    std::optional<ReadAhead> readAhead_;
    void noteNews();
    void armReadAhead(Duration delay);
    // Reads now what has gone stale.
    void readAhead();
    std::vector<xcb_generic_event_t> deferred_;  // changes learnt later in that turn
};

}  // namespace mosaro::platform::x11
