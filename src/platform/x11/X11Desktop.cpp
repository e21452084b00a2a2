/*
 * Keeps a cache of the window manager's client list, each listed client's properties and geometry,
 * the monitors, the active window and the current desktop, all filled lazily. observe(), run by
 * the connection for each event, only marks fields stale, or defers the event when the cache was
 * already brought up to date in the current turn. Reads such as clients(), properties() and
 * outerFrames() go through refresh(), which replays deferred events, pumps, rereads the list if
 * needed and fetches every stale client's properties and geometry in one round trip. Marks are
 * gathered and written before each flush, and memos at once. Echo counters keep the PropertyNotify
 * of such a write from marking the cache stale. An optional timer reads ahead once events have
 * been quiet for a while.
 */
#include "platform/x11/X11Desktop.hpp"

#include <xcb/randr.h>
#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>
#include <utility>

#include "platform/x11/Edid.hpp"

namespace mosaro::platform::x11 {

namespace {

// Selected on each listed client: its property changes, and its own configure, reparent and
// destroy notices.
constexpr std::uint32_t clientEventMask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;

// Text of a property: UTF-8 as it is; Latin-1 (STRING) converted; other encodings (COMPOUND_TEXT)
// keep their ASCII part, which is what most titles consist of.
std::string propertyText(const xcb_get_property_reply_t& reply, xcb_atom_t utf8) {
    // For Latin-1, each byte from 0x80 up becomes two UTF-8 bytes; for example 0xE9 becomes 0xC3
    // 0xA9. Trailing NUL bytes are trimmed at the end for every type.
    auto* data = static_cast<const unsigned char*>(xcb_get_property_value(&reply));
    auto n = static_cast<std::size_t>(xcb_get_property_value_length(&reply));
    std::string text;
    if (reply.type == utf8) {
        text.assign(reinterpret_cast<const char*>(data), n);
    } else if (reply.type == XCB_ATOM_STRING) {
        for (std::size_t i = 0; i < n; ++i) {
            unsigned char c = data[i];
            if (c < 0x80) {
                text += static_cast<char>(c);
            } else {
                text += static_cast<char>(0xc0 | (c >> 6));
                text += static_cast<char>(0x80 | (c & 0x3f));
            }
        }
    } else {
        // For any other type, every byte outside printable ASCII is dropped, including the bytes
        // of control sequences.
        for (std::size_t i = 0; i < n; ++i)
            if (data[i] >= 0x20 && data[i] < 0x7f) text += static_cast<char>(data[i]);
    }
    while (!text.empty() && text.back() == '\0') text.pop_back();
    return text;
}

std::vector<std::uint32_t> words(const xcb_get_property_reply_t* reply) {
    // A null reply (after an error), a missing property or a format other than 32 all give an
    // empty vector, so callers treat them alike.
    if (!reply || reply->format != 32 || reply->type == XCB_NONE) return {};
    auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
    auto n = static_cast<std::size_t>(xcb_get_property_value_length(reply)) / 4;
    return std::vector<std::uint32_t>(data, data + n);
}

// The fields of ClientProperties, as bits: which of them are to be read again.
constexpr std::uint16_t pidField = 1 << 0, classField = 1 << 1, titleField = 1 << 2, typesField = 1 << 3,
                        statesField = 1 << 4, wmStateField = 1 << 5, hintsField = 1 << 6, transientField = 1 << 7,
                        desktopField = 1 << 8, extentsField = 1 << 9, strutField = 1 << 10, markField = 1 << 11,
                        memoField = 1 << 12, allFields = (1 << 13) - 1;

// A 32-bit INTEGER property of exactly `n` items, else nothing. Read with a length of `n`
// items, a longer one leaves bytes after them: it is not ours (any client may write it).
std::optional<std::vector<std::int32_t>> integers(const xcb_get_property_reply_t* reply, std::size_t n) {
    // For example, a mark asked for with a length of 4 from a property of 5 items has 4 bytes
    // after it, and is refused.
    if (!reply || reply->format != 32 || reply->type != XCB_ATOM_INTEGER || reply->bytes_after != 0) return std::nullopt;
    if (static_cast<std::size_t>(xcb_get_property_value_length(reply)) != 4 * n) return std::nullopt;
    const auto* v = static_cast<const std::int32_t*>(xcb_get_property_value(reply));
    return std::vector<std::int32_t>(v, v + n);
}

std::int32_t protocolInteger(double value) {
    // Non-finite values become 0, and others are clamped to the signed 16-bit range of X
    // coordinates before rounding. 1e6 gives 32767, and NaN gives 0.
    return static_cast<std::int32_t>(roundedInt64(std::clamp(std::isfinite(value) ? value : 0.0, -32768.0, 32767.0)).value_or(0));
}

}  // namespace

// A linear search; the list of states is short.
bool ClientProperties::has(xcb_atom_t state) const { return std::find(states.begin(), states.end(), state) != states.end(); }

X11Desktop::X11Desktop(X11Connection& connection) : connection_(connection) {
    // The observer is registered before any events are selected, so none of them passes unseen.
    observer_ = connection_.observe([this](const xcb_generic_event_t& e) { observe(e); });
    auto* c = connection_.xcb();
    // Root property changes carry the client list, the active window and the current desktop.
    // Substructure notices report top-level windows and frames, and structure notices report the
    // root's own resizes.
    std::uint32_t rootMask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, connection_.root(), XCB_CW_EVENT_MASK, &rootMask);
    if (connection_.randrEventBase())
        xcb_randr_select_input(c, connection_.root(),
                               XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
                                   XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE | XCB_RANDR_NOTIFY_MASK_OUTPUT_PROPERTY);
    // Each intern is a round trip of its own.
    hiddenMark_ = connection_.intern("_MOSARO_PARKED");
    memo_ = connection_.intern("_MOSARO_MANAGED");
    const auto& a = connection_.ewmh();
    // Maps each property atom this cache reads to the field bit it makes stale. Two atoms share a
    // bit for the title and for the strut.
    readAtoms_ = {{a._NET_WM_PID, pidField},
                  {XCB_ATOM_WM_CLASS, classField},
                  {a._NET_WM_NAME, titleField},
                  {XCB_ATOM_WM_NAME, titleField},
                  {a._NET_WM_WINDOW_TYPE, typesField},
                  {a._NET_WM_STATE, statesField},
                  {connection_.atoms().WM_STATE, wmStateField},
                  {XCB_ATOM_WM_NORMAL_HINTS, hintsField},
                  {XCB_ATOM_WM_TRANSIENT_FOR, transientField},
                  {a._NET_WM_DESKTOP, desktopField},
                  {a._NET_FRAME_EXTENTS, extentsField},
                  {a._NET_WM_STRUT_PARTIAL, strutField},
                  {a._NET_WM_STRUT, strutField},
                  {hiddenMark_, markField},
                  {memo_, memoField}};
    // Gathered marks go out before every flush and sync, together with the requests already
    // buffered.
    connection_.setFlushPreparation([this] { writeMarks(); });
    connection_.flush();
}

X11Desktop::~X11Desktop() {
    // Writes what is still gathered, then removes the preparation so the connection never calls
    // into a destroyed object.
    writeMarks();
    connection_.setFlushPreparation({});
}

void X11Desktop::geometryChanged(xcb_window_t window) {
    // A notice for a known client or its frame touches only that client's epoch; any other window
    // advances the shared epoch, which makes every client's geometry stale.
    if (auto it = clientData_.find(window); it != clientData_.end()) {
        it->second.innerEpoch = 0;
        return;
    }
    if (auto frame = clientOfFrame_.find(window); frame != clientOfFrame_.end()) {
        if (auto it = clientData_.find(frame->second); it != clientData_.end()) it->second.innerEpoch = 0;
        return;
    }
    // A top-level window we cannot place (a frame not learnt yet, a menu): it may be the
    // frame of any client.
    ++geometryEpoch_;
}

void X11Desktop::takeNews() {
    if (newsTurn_ != connection_.turn()) {
        // The first read of a new turn replays what the previous turn deferred. newsTurn_ stays 0
        // meanwhile, which is never a turn, so the replay is not deferred again.
        newsTurn_ = 0;
        for (const auto& event : std::exchange(deferred_, {})) observe(event);
        connection_.pump();
        newsTurn_ = connection_.turn();
    } else {
        connection_.pump();
    }
}

void X11Desktop::observe(const xcb_generic_event_t& event) {
    const auto type = event.response_type & 0x7f;
    const auto& atoms = connection_.ewmh();
    // In the turn the cache was read in, changes of properties, geometry or parents are set aside.
    // Readers in that turn keep one picture, and the first read of the next turn applies them.
    if (newsTurn_ == connection_.turn() &&
        (type == XCB_PROPERTY_NOTIFY || type == XCB_CONFIGURE_NOTIFY || type == XCB_REPARENT_NOTIFY)) {
        deferred_.push_back(event);
        noteNews();  // read ahead in a later turn, should nobody read before
        return;
    }
    switch (type) {
    case XCB_PROPERTY_NOTIFY: {
        const auto& e = reinterpret_cast<const xcb_property_notify_event_t&>(event);
        // Root changes only raise flags; only a new client list also asks for a read ahead.
        if (e.window == connection_.root()) {
            if (e.atom == atoms._NET_CLIENT_LIST) {
                clientListStale_ = true;
                noteNews();
            } else if (e.atom == atoms._NET_ACTIVE_WINDOW) {
                activeStale_ = true;
            } else if (e.atom == atoms._NET_CURRENT_DESKTOP) {
                desktopStale_ = true;
            }
        } else if (auto it = clientData_.find(e.window); it != clientData_.end()) {
            // Clients change many properties we never read (user time, icons, opaque
            // regions); only ours make the cached ones stale, and only the field they fill:
            // a window manager hiding a window changes two of them.
            auto read = std::find_if(readAtoms_.begin(), readAtoms_.end(), [&](const auto& r) { return r.first == e.atom; });
            auto& data = it->second;
            // A notice that echoes this side's own write is used up here and marks nothing stale:
            // the cache already holds what was written.
            if (e.atom == hiddenMark_ && data.markEchoes > 0) {
                --data.markEchoes;
            } else if (e.atom == memo_ && data.memoEchoes > 0) {
                --data.memoEchoes;
            } else if (read != readAtoms_.end()) {
                // Only the field bit is set; propertiesMissing_ tells refresh to look for stale
                // clients.
                it->second.staleFields |= read->second;
                propertiesMissing_ = true;
                noteNews();
            }
        }
        return;
    }
    case XCB_CONFIGURE_NOTIFY: {
        const auto& e = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
        if (e.window == connection_.root()) {
            // The root itself changed size: the monitors are reread, and every client's geometry
            // becomes stale.
            monitorsStale_ = true;
            ++geometryEpoch_;
        } else {
            // For the synthetic notice below, an x of 100 with a border of 2 gives a settled
            // origin of 102.
            geometryChanged(e.window);
            noteNews();
            // The window manager's word on where the client is (ICCCM: a synthetic notice
            // gives the root position of the client's border).
            if ((event.response_type & 0x80) && e.event == e.window)
                if (auto it = clientData_.find(e.window); it != clientData_.end())
                    it->second.settledOrigin = Point{double(e.x) + e.border_width, double(e.y) + e.border_width};
        }
        return;
    }
    case XCB_REPARENT_NOTIFY: {
        const auto& e = reinterpret_cast<const xcb_reparent_notify_event_t&>(event);
        if (auto it = clientData_.find(e.window); it != clientData_.end() && it->second.frame != XCB_NONE) {
            // The frame is forgotten. Since askGeometry queries the tree of a client without a
            // frame, its next geometry read learns the new parent.
            clientOfFrame_.erase(it->second.frame);
            it->second.frame = XCB_NONE;
        }
        // Any reparent may move a client, so all cached geometry becomes stale.
        ++geometryEpoch_;
        noteNews();
        return;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto& e = reinterpret_cast<const xcb_destroy_notify_event_t&>(event);
        if (auto it = clientData_.find(e.window); it != clientData_.end()) {
            // ended lets readClientList set up the id afresh if the list still names it.
            // endedListed_ forces the next list read to walk the list even when it is unchanged.
            it->second.gone = true;
            it->second.ended = true;
            someGone_ = true;
            endedListed_ = true;
            if (it->second.frame != XCB_NONE) clientOfFrame_.erase(it->second.frame);
        }
        // The destroyed window may also have been a frame or a parked window.
        clientOfFrame_.erase(e.window);
        parked_.erase(e.window);
        return;
    }
    default:
        break;
    }
    // Reached only for event types the switch did not return from; a RandR screen change or notify
    // makes the monitors stale.
    if (auto base = connection_.randrEventBase();
        base && (type == *base + XCB_RANDR_SCREEN_CHANGE_NOTIFY || type == *base + XCB_RANDR_NOTIFY))
        monitorsStale_ = true;
}

void X11Desktop::refresh() {
    // The order matters: news first, then the list, then properties together with geometry, and
    // last the removal of gone clients.
    takeNews();
    if (clientListStale_) readClientList();
    if (propertiesMissing_) {
        propertiesMissing_ = false;
        groupsStale_ = true;
        std::vector<xcb_window_t> missing;
        for (auto w : clientList_) {
            const auto& data = clientData_[w];
            if (!data.gone && (!data.properties || data.staleFields)) missing.push_back(w);
        }
        if (!missing.empty()) {
            // What has moved is read in the same round trip, for the clients known already (a
            // pass wants both); a new id may name no window at all, and is read first.
            const auto geometry = askGeometry(true);
            readProperties(missing);
            takeGeometry(geometry);
        }
    }
    if (someGone_) {
        someGone_ = false;
        groupsStale_ = true;
        // Gone clients leave the list but stay in clientData_ while the list names them, so they
        // are not read again.
        std::erase_if(clientList_, [&](xcb_window_t w) { return clientData_[w].gone; });
    }
}

void X11Desktop::readAheadWhenQuiet(Scheduler& timers, const Clock& clock, Duration quiet) {
    // Replaces any earlier setting. lastNews starts at the present time and no timer runs until
    // the first news.
    readAhead_.emplace(ReadAhead{&timers, &clock, quiet, clock.now(), {}});
}

void X11Desktop::noteNews() {
    if (!readAhead_) return;
    // Each piece of news moves lastNews; a timer is armed only when none is waiting.
    readAhead_->lastNews = readAhead_->clock->now();
    if (!readAhead_->timer) armReadAhead(readAhead_->quiet);
}

void X11Desktop::armReadAhead(Duration delay) {
    readAhead_->timer = readAhead_->timers->schedule(delay, [this] {
        // More news since the timer was set: it is quiet only a while after the last.
        const Duration since = readAhead_->clock->now() - readAhead_->lastNews;
        if (since < readAhead_->quiet) {
            armReadAhead(readAhead_->quiet - since);
            return;
        }
        readAhead_->timer.reset();
        if (!connection_.isBroken()) readAhead();
    });
}

void X11Desktop::readAhead() {
    // A picture of its own: what the server says while it reads is news for the next reader
    // (a pass that follows in the same turn of the loop would otherwise take it for later).
    const auto hold = connection_.holdReads();
    // The list and every stale property, with the geometry of the clients known already.
    refresh();
    // What only moved.
    if (const auto moved = askGeometry(false); !moved.empty()) {
        // Clients whose properties are all known but whose frame is stale are read here. The round
        // trip is counted only when there was one.
        ++roundTrips_;
        takeGeometry(moved);
    }
}

const std::vector<xcb_window_t>& X11Desktop::clientsOf(pid_t pid) {
    // The vector returned is rebuilt by the next regrouping; an unknown pid gives the shared empty
    // one.
    refresh();
    if (groupsStale_) groupByProcess();
    static const std::vector<xcb_window_t> none;
    auto it = byProcess_.find(pid);
    return it == byProcess_.end() ? none : it->second;
}

const std::vector<pid_t>& X11Desktop::processes() {
    refresh();
    if (groupsStale_) groupByProcess();
    return processOrder_;
}

void X11Desktop::groupByProcess() {
    // Processes come in the order their first window appears in the client list, and windows keep
    // list order within each process.
    groupsStale_ = false;
    byProcess_.clear();
    processOrder_.clear();
    for (auto w : clientList_) {
        const pid_t pid = cachedProcessOf(w);
        auto& list = byProcess_[pid];
        if (list.empty()) processOrder_.push_back(pid);
        list.push_back(w);
    }
}

std::vector<xcb_window_t> X11Desktop::clients() {
    refresh();
    return clientList_;
}

void X11Desktop::readClientList() {
    clientListStale_ = false;
    // Every call costs one round trip. The walk below is skipped when the list is identical and no
    // ended id is listed.
    ++roundTrips_;
    auto list = connection_.cardinals(connection_.root(), connection_.ewmh()._NET_CLIENT_LIST).value_or(std::vector<std::uint32_t>{});
    // Any client may write this property, as often as it likes: the same list again changes
    // nothing, every step here stays linear in its length, and an id listed twice counts once.
    if (list == listedIds_ && !endedListed_) return;
    ++clientListWalks_;
    listedIds_ = list;
    std::unordered_set<xcb_window_t> listed;
    listed.reserve(list.size());
    std::vector<xcb_window_t> fresh;
    fresh.reserve(list.size());
    // Duplicates and XCB_NONE are dropped in the order seen: [5, 7, 5, 0] gives [5, 7].
    for (auto w : list)
        if (w != XCB_NONE && listed.insert(w).second) fresh.push_back(w);
    // Windows new to us: select their events before anything of them is read, so that no
    // change between the read and the selection goes unnoticed. The id of a window destroyed
    // since is read again: it may name a new window now.
    endedListed_ = false;
    for (auto w : fresh) {
        auto it = clientData_.find(w);
        // Known ids are kept as they are, except those both gone and ended, which are set up
        // afresh.
        if (it != clientData_.end() && !(it->second.gone && it->second.ended)) continue;
        // Events are selected before any property is read, so a change in between is still
        // noticed.
        xcb_change_window_attributes(connection_.xcb(), w, XCB_CW_EVENT_MASK, &clientEventMask);
        // Known here only as ended: its frame was forgotten with its end.
        const bool ended = it != clientData_.end();
        auto& client = clientData_[w];
        client = Client{};
        client.ended = ended;
        endedListed_ = endedListed_ || ended;
        propertiesMissing_ = true;
    }
    // Forget windows that left the list (a window that is back later is read afresh).
    std::erase_if(clientData_, [&](const auto& entry) {
        if (listed.contains(entry.first)) return false;
        if (entry.second.frame != XCB_NONE) clientOfFrame_.erase(entry.second.frame);
        return true;
    });
    // Parked entries are kept only for windows still cached.
    std::erase_if(parked_, [&](const auto& entry) { return !clientData_.contains(entry.first); });
    // An id found to be no window (when it was read) stays known as gone for as long as the
    // list names it: it is not asked about again, nor listed.
    std::erase_if(fresh, [&](xcb_window_t w) { return clientData_[w].gone; });
    clientList_ = std::move(fresh);
    groupsStale_ = true;
}

// Every request for every window is sent first and the replies read afterwards: one round trip for
// the whole batch.
void X11Desktop::readProperties(std::span<const xcb_window_t> windows) {
    writeMarks();  // what is read of the marks is what we have said
    auto* c = connection_.xcb();
    const auto& a = connection_.ewmh();
    struct Cookies {
        std::uint16_t fields = 0;
        xcb_get_property_cookie_t pid{}, wmClass{}, netName{}, name{}, type{}, state{}, wmState{}, hints{}, transient{}, desktop{},
            extents{}, strutPartial{}, strut{}, mark{}, memo{};
    };
    auto get = [&](xcb_window_t w, xcb_atom_t property, std::uint32_t longs) {
        return xcb_get_property(c, 0, w, property, XCB_GET_PROPERTY_TYPE_ANY, 0, longs);
    };
    std::vector<Cookies> cookies;
    cookies.reserve(windows.size());
    for (auto w : windows) {
        const auto& data = clientData_[w];
        Cookies k;
        // A client read before needs only what has changed since.
        k.fields = data.properties ? data.staleFields : allFields;
        if (k.fields & pidField) k.pid = get(w, a._NET_WM_PID, 1);
        // Lengths are in 32-bit units: 256 allows 1 KiB of WM_CLASS, and 1024 allows 4 KiB of
        // title.
        if (k.fields & classField) k.wmClass = get(w, XCB_ATOM_WM_CLASS, 256);
        if (k.fields & titleField) {
            k.netName = get(w, a._NET_WM_NAME, 1024);
            k.name = get(w, XCB_ATOM_WM_NAME, 1024);
        }
        if (k.fields & typesField) k.type = get(w, a._NET_WM_WINDOW_TYPE, 32);
        if (k.fields & statesField) k.state = get(w, a._NET_WM_STATE, 64);
        if (k.fields & wmStateField) k.wmState = get(w, connection_.atoms().WM_STATE, 2);
        if (k.fields & hintsField) k.hints = get(w, XCB_ATOM_WM_NORMAL_HINTS, XCB_ICCCM_NUM_WM_SIZE_HINTS_ELEMENTS);
        if (k.fields & transientField) k.transient = get(w, XCB_ATOM_WM_TRANSIENT_FOR, 1);
        if (k.fields & desktopField) k.desktop = get(w, a._NET_WM_DESKTOP, 1);
        if (k.fields & extentsField) k.extents = get(w, a._NET_FRAME_EXTENTS, 4);
        if (k.fields & strutField) {
            k.strutPartial = get(w, a._NET_WM_STRUT_PARTIAL, 12);
            k.strut = get(w, a._NET_WM_STRUT, 4);
        }
        if (k.fields & markField) k.mark = get(w, hiddenMark_, 4);
        if (k.fields & memoField) k.memo = get(w, memo_, 7);
        cookies.push_back(k);
    }
    ++roundTrips_;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        auto& data = clientData_[windows[i]];
        bool failed = false;
        // Each cookie sent above is collected below under the same field bit, so no reply is left
        // unread. An error on any of them, such as a window destroyed meanwhile, marks the whole
        // window failed.
        auto reply = [&](xcb_get_property_cookie_t cookie) {
            xcb_generic_error_t* error = nullptr;
            Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(c, cookie, &error));
            if (error) {
                failed = true;
                std::free(error);
            }
            return r;
        };
        const auto& k = cookies[i];
        ClientProperties p = data.properties ? *data.properties : ClientProperties{};
        if (k.fields & pidField) {
            p.pid.reset();
            // Accepts 1 up to 0x7ffffffe. A pid of 0, or a value that would turn negative as
            // pid_t, leaves the pid unset.
            if (auto v = words(reply(k.pid).get()); !v.empty() && v[0] > 0 && v[0] < 0x7fffffff) p.pid = static_cast<pid_t>(v[0]);
        }
        if (k.fields & classField) {
            p.instanceName.clear();
            p.className.clear();
            if (auto r = reply(k.wmClass)) {
                xcb_icccm_get_wm_class_reply_t wmClass;
                // On success the helper owns the reply (the wipe frees it).
                if (xcb_icccm_get_wm_class_from_reply(&wmClass, r.get())) {
                    r.release();
                    p.instanceName = wmClass.instance_name ? wmClass.instance_name : "";
                    p.className = wmClass.class_name ? wmClass.class_name : "";
                    xcb_icccm_get_wm_class_reply_wipe(&wmClass);
                }
            }
        }
        if (k.fields & titleField) {
            p.title.reset();
            auto netName = reply(k.netName);
            auto name = reply(k.name);
            // _NET_WM_NAME is preferred; the title stays nullopt when neither property exists,
            // which differs from an empty title.
            if (netName && netName->type != XCB_NONE) p.title = propertyText(*netName, a.UTF8_STRING);
            else if (name && name->type != XCB_NONE) p.title = propertyText(*name, a.UTF8_STRING);
        }
        if (k.fields & typesField) {
            p.types.clear();
            for (auto t : words(reply(k.type).get())) p.types.push_back(t);
        }
        if (k.fields & statesField) {
            // The request's sequence number is kept so that stateReadAfter can tell whether this
            // read followed a given request.
            p.statesRead = k.state.sequence;
            p.states.clear();
            for (auto st : words(reply(k.state).get())) p.states.push_back(st);
        }
        if (k.fields & wmStateField) {
            p.wmStateRead = k.wmState.sequence;
            p.wmState.reset();
            if (auto v = words(reply(k.wmState).get()); !v.empty()) p.wmState = v[0];
        }
        if (k.fields & hintsField) {
            p.minimumSize.reset();
            p.maximumSize.reset();
            if (auto r = reply(k.hints)) {
                xcb_size_hints_t hints;
                std::memset(&hints, 0, sizeof hints);
                if (xcb_icccm_get_wm_size_hints_from_reply(&hints, r.get())) {
                    // A minimum counts when either side is positive; a maximum needs both sides
                    // positive.
                    if ((hints.flags & XCB_ICCCM_SIZE_HINT_P_MIN_SIZE) && (hints.min_width > 0 || hints.min_height > 0))
                        p.minimumSize = Size{double(hints.min_width), double(hints.min_height)};
                    if ((hints.flags & XCB_ICCCM_SIZE_HINT_P_MAX_SIZE) && hints.max_width > 0 && hints.max_height > 0)
                        p.maximumSize = Size{double(hints.max_width), double(hints.max_height)};
                }
            }
        }
        if (k.fields & transientField) {
            p.transientFor = XCB_NONE;
            if (auto v = words(reply(k.transient).get()); !v.empty()) p.transientFor = v[0];
        }
        if (k.fields & desktopField) {
            p.desktop.reset();
            if (auto v = words(reply(k.desktop).get()); !v.empty()) p.desktop = v[0];
        }
        if (k.fields & extentsField) {
            p.extents = FrameExtents{};
            // Anything other than exactly four items leaves the extents at zero.
            if (auto v = words(reply(k.extents).get()); v.size() == 4)
                p.extents = FrameExtents{double(v[0]), double(v[1]), double(v[2]), double(v[3])};
        }
        if (k.fields & strutField) {
            p.strut.reset();
            auto partial = words(reply(k.strutPartial).get());
            auto strut = words(reply(k.strut).get());
            // When both forms are set, the partial one wins.
            if (partial.size() == 12) {
                std::array<std::uint32_t, 12> st{};
                std::copy(partial.begin(), partial.end(), st.begin());
                p.strut = st;
            } else if (strut.size() == 4) {
                // The older form reserves whole edges.
                p.strut = std::array<std::uint32_t, 12>{strut[0], strut[1], strut[2], strut[3], 0, 0xffffffffu, 0, 0xffffffffu,
                                                        0, 0xffffffffu, 0, 0xffffffffu};
            }
        }
        if (k.fields & markField) {
            p.hiddenMark.reset();
            // A frame of no size cannot be shown again as it was: the window keeps its own.
            if (auto v = integers(reply(k.mark).get(), 4))
                p.hiddenMark = Rect{double((*v)[0]), double((*v)[1]), double(std::max((*v)[2], 0)), double(std::max((*v)[3], 0))};
        }
        if (k.fields & memoField) {
            p.memo.reset();
            if (auto v = integers(reply(k.memo).get(), 7))
                p.memo = StoredMemo{(*v)[0], (*v)[1] != 0, (*v)[2],
                                    Rect{double((*v)[3]), double((*v)[4]), double(std::max((*v)[5], 0)), double(std::max((*v)[6], 0))}};
        }
        // A failed window keeps its old properties and stale bits; refresh drops it from the list
        // as gone.
        if (failed) {
            data.gone = true;
            someGone_ = true;
            continue;
        }
        data.staleFields = 0;
        // A new shared object each time: whoever holds the previous pointer keeps an unchanged
        // picture.
        data.properties = std::make_shared<const ClientProperties>(std::move(p));
    }
}

bool X11Desktop::isClient(xcb_window_t window) {
    refresh();
    // The cache holds exactly the listed clients.
    auto it = clientData_.find(window);
    return it != clientData_.end() && !it->second.gone;
}

std::shared_ptr<const ClientProperties> X11Desktop::properties(xcb_window_t window) {
    if (!isClient(window)) return nullptr;
    const auto& data = clientData_[window];
    return data.gone ? nullptr : data.properties;
}

const std::optional<Rect>* X11Desktop::markOf(xcb_window_t window, const Client& data) const {
    // A window parked by us keeps, while hidden, the frame it had when it was shown: its mark
    // tells it, and nothing of it is read (a switch brings back many at once).
    if (!data.properties || !data.properties->hiddenMark || data.properties->hiddenMark->isEmpty() || !parked_.contains(window))
        return nullptr;
    return &data.properties->hiddenMark;
}

bool X11Desktop::geometryStale(xcb_window_t window, const Client& data) const {
    // Stale when never read or read under another epoch, unless the window's mark stands in for
    // its frame.
    return !data.gone && (!data.inner || data.innerEpoch != geometryEpoch_) && !markOf(window, data);
}

std::vector<X11Desktop::GeometryRequest> X11Desktop::askGeometry(bool knownOnly) {
    // Every client whose geometry is not known, in one batch: the engine reads the frames of
    // a pass one window after another, and each would otherwise wait for its own reply.
    auto* c = connection_.xcb();
    std::vector<GeometryRequest> pending;
    for (auto w : clientList_) {
        auto it = clientData_.find(w);
        if (it == clientData_.end() || !geometryStale(w, it->second)) continue;
        const auto& data = it->second;
        if (knownOnly && !data.properties) continue;
        // framed means a frame is known and differs from the client. The tree is queried only when
        // no frame is known.
        const bool framed = data.frame != XCB_NONE && data.frame != w;
        pending.push_back(GeometryRequest{w, xcb_translate_coordinates(c, w, connection_.root(), 0, 0), xcb_get_geometry(c, w),
                                          data.frame == XCB_NONE ? std::optional(xcb_query_tree(c, w)) : std::nullopt,
                                          framed ? std::optional(xcb_get_geometry(c, data.frame)) : std::nullopt, geometryEpoch_});
    }
    return pending;
}

// Replies are read in request order. Entries for windows dropped meanwhile still have their
// replies collected.
void X11Desktop::takeGeometry(const std::vector<GeometryRequest>& pending) {
    if (pending.empty()) return;
    auto* c = connection_.xcb();
    for (const auto& p : pending) {
        Reply<xcb_translate_coordinates_reply_t> position(xcb_translate_coordinates_reply(c, p.position, nullptr));
        Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, p.geometry, nullptr));
        Reply<xcb_query_tree_reply_t> tree(p.tree ? xcb_query_tree_reply(c, *p.tree, nullptr) : nullptr);
        Reply<xcb_get_geometry_reply_t> frame(p.frame ? xcb_get_geometry_reply(c, *p.frame, nullptr) : nullptr);
        auto it = clientData_.find(p.window);
        if (it == clientData_.end()) continue;  // left the list meanwhile
        auto& data = it->second;
        // Without a position or a size the window is taken as gone.
        if (!position || !geometry) {
            data.gone = true;
            someGone_ = true;
            continue;
        }
        // A frame smaller than its client is being animated (openbox shrinks it towards
        // the bottom of the screen while minimizing and grows it back while showing):
        // where it is now is no place the window manager keeps the window, and a frame
        // remembered from that moment would put the window back at a random spot.
        const bool settled = !frame || (frame->width >= geometry->width && frame->height >= geometry->height);
        Point inside{double(position->dst_x), double(position->dst_y)};
        if (settled) data.settledOrigin = inside;
        else if (data.settledOrigin) inside = *data.settledOrigin;
        const double border = geometry->border_width;
        // The position is inside the border, so the border is added back: a position of (100, 50),
        // border 1 and size 640×480 give (99, 49, 642, 482).
        data.inner = Rect{inside.x - border, inside.y - border, geometry->width + 2 * border, geometry->height + 2 * border};
        // The epoch is the one at request time, so a change noticed between the request and its
        // reply leaves the geometry stale.
        data.innerEpoch = p.epoch;
        // The window manager's frame: the parent below the root (or the client itself
        // where nothing reparents it). Moves of the frame name the frame, not the client.
        if (tree) {
            data.frame = tree->parent == connection_.root() ? p.window : tree->parent;
            if (data.frame != p.window) clientOfFrame_[data.frame] = p.window;
        }
    }
}

std::vector<std::optional<Rect>> X11Desktop::outerFrames(std::span<const xcb_window_t> windows) {
    refresh();
    std::vector<std::optional<Rect>> result(windows.size());
    bool anyStale = false;
    // A single stale window among those asked about triggers one batch for every stale listed
    // client.
    for (auto w : windows)
        if (auto it = clientData_.find(w); it != clientData_.end() && geometryStale(w, it->second)) anyStale = true;
    if (anyStale) {
        // Windows the engine asks about that are not (or no longer) listed are left out.
        ++roundTrips_;
        takeGeometry(askGeometry(false));
    }
    for (std::size_t i = 0; i < windows.size(); ++i) {
        auto it = clientData_.find(windows[i]);
        if (it == clientData_.end() || it->second.gone) continue;
        if (auto mark = markOf(windows[i], it->second)) {
            result[i] = **mark;
            continue;
        }
        if (!it->second.inner) continue;
        const auto& e = it->second.properties ? it->second.properties->extents : FrameExtents{};
        const auto& r = *it->second.inner;
        // Adds the frame extents: inner (100, 50, 640, 480) with left 2, right 2, top 24 and
        // bottom 2 gives (98, 26, 644, 506).
        result[i] = Rect{r.x - e.left, r.y - e.top, r.width + e.left + e.right, r.height + e.top + e.bottom};
    }
    return result;
}

void X11Desktop::markHidden(xcb_window_t window, const Rect& shownFrame) {
    // Only gathered here; the property is written at the next flush or sync, through writeMarks.
    gatherMark(window, std::array<std::int32_t, 4>{protocolInteger(shownFrame.x), protocolInteger(shownFrame.y),
                                                   protocolInteger(shownFrame.width), protocolInteger(shownFrame.height)});
}

void X11Desktop::clearHiddenMark(xcb_window_t window) { gatherMark(window, std::nullopt); }

std::optional<Rect> X11Desktop::hiddenMarkOf(xcb_window_t window, const ClientProperties& properties) const {
    // A gathered but unsent word wins over the cached property, and a gathered removal gives
    // nullopt.
    auto pending = std::find_if(pendingMarks_.begin(), pendingMarks_.end(), [&](const auto& entry) { return entry.first == window; });
    if (pending == pendingMarks_.end()) return properties.hiddenMark;
    if (!pending->second) return std::nullopt;
    const auto& m = *pending->second;
    return Rect{double(m[0]), double(m[1]), double(std::max(m[2], 0)), double(std::max(m[3], 0))};
}

void X11Desktop::gatherMark(xcb_window_t window, std::optional<std::array<std::int32_t, 4>> mark) {
    // The later word on a window replaces the earlier one; a removal is sent even when the
    // mark it replaces was never sent, for a run before this one may have left one.
    std::erase_if(pendingMarks_, [&](const auto& entry) { return entry.first == window; });
    pendingMarks_.emplace_back(window, mark);
}

template <typename Apply>
void X11Desktop::wroteOwn(xcb_window_t window, std::uint16_t field, bool removal, Apply apply) {
    // Updates the cache as if the write had been read back. It does nothing for unknown, gone or
    // unread windows, or where the field is stale, since a reread will fetch it anyway.
    auto it = clientData_.find(window);
    if (it == clientData_.end() || it->second.gone || !it->second.properties || (it->second.staleFields & field)) return;
    auto& data = it->second;
    ClientProperties p = *data.properties;
    // The server tells of a change, and of a removal only when there was something to remove.
    const bool present = field == markField ? p.hiddenMark.has_value() : p.memo.has_value();
    // Deleting an absent property produces no notice, so no echo is counted for it.
    if (!removal || present) ++(field == markField ? data.markEchoes : data.memoEchoes);
    apply(p);
    data.properties = std::make_shared<const ClientProperties>(std::move(p));
}

void X11Desktop::writeMarks() {
    auto* c = connection_.xcb();
    // The list is taken out before writing, so any mark gathered meanwhile waits for the next
    // flush.
    for (const auto& [window, mark] : std::exchange(pendingMarks_, {})) {
        if (mark) {
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, hiddenMark_, XCB_ATOM_INTEGER, 32, 4, mark->data());
            const Rect frame{double((*mark)[0]), double((*mark)[1]), double(std::max((*mark)[2], 0)), double(std::max((*mark)[3], 0))};
            wroteOwn(window, markField, false, [&](ClientProperties& p) { p.hiddenMark = frame; });
        } else {
            xcb_delete_property(c, window, hiddenMark_);
            wroteOwn(window, markField, true, [](ClientProperties& p) { p.hiddenMark.reset(); });
        }
    }
}

void X11Desktop::writeMemo(xcb_window_t window, const std::optional<StoredMemo>& memo) {
    // Memos, unlike marks, are written at once.
    if (!memo) {
        xcb_delete_property(connection_.xcb(), window, memo_);
        wroteOwn(window, memoField, true, [](ClientProperties& p) { p.memo.reset(); });
        return;
    }
    wroteOwn(window, memoField, false, [&](ClientProperties& p) { p.memo = memo; });
    const std::int32_t values[7] = {memo->workspace,
                                    memo->floating ? 1 : 0,
                                    memo->order,
                                    protocolInteger(memo->frame.x),
                                    protocolInteger(memo->frame.y),
                                    protocolInteger(memo->frame.width),
                                    protocolInteger(memo->frame.height)};
    xcb_change_property(connection_.xcb(), XCB_PROP_MODE_REPLACE, window, memo_, XCB_ATOM_INTEGER, 32, 7, values);
}

void X11Desktop::clearMemos() {
    refresh();
    // The property is deleted only where the cache shows a memo. No echo is counted, so the
    // notices make memoField stale and it is reread.
    for (auto w : clientList_)
        if (auto it = clientData_.find(w); it != clientData_.end() && it->second.properties && it->second.properties->memo)
            xcb_delete_property(connection_.xcb(), w, memo_);
}

// Looks at every child of the root, listed or not, so marks left on windows outside the client
// list are found too. It takes up to three round trips: the tree, the marks and memos, and the
// details.
std::vector<X11Desktop::TopLevelWindow> X11Desktop::markedTopLevelWindows() {
    writeMarks();
    auto* c = connection_.xcb();
    const auto& a = connection_.ewmh();
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, connection_.root()), nullptr));
    ++roundTrips_;
    if (!tree) return {};
    const auto* children = xcb_query_tree_children(tree.get());
    const auto count = static_cast<std::size_t>(xcb_query_tree_children_length(tree.get()));
    struct Cookies {
        xcb_get_property_cookie_t mark, memo;
    };
    std::vector<Cookies> cookies;
    cookies.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        cookies.push_back({xcb_get_property(c, 0, children[i], hiddenMark_, XCB_ATOM_INTEGER, 0, 4),
                           xcb_get_property(c, 0, children[i], memo_, XCB_GET_PROPERTY_TYPE_ANY, 0, 0)});
    ++roundTrips_;
    std::vector<TopLevelWindow> result;
    for (std::size_t i = 0; i < count; ++i) {
        Reply<xcb_get_property_reply_t> mark(xcb_get_property_reply(c, cookies[i].mark, nullptr));
        Reply<xcb_get_property_reply_t> memo(xcb_get_property_reply(c, cookies[i].memo, nullptr));
        TopLevelWindow t;
        t.window = children[i];
        if (auto v = integers(mark.get(), 4))
            t.mark = Rect{double((*v)[0]), double((*v)[1]), double(std::max((*v)[2], 0)), double(std::max((*v)[3], 0))};
        t.memo = memo && memo->type != XCB_NONE;
        if (t.mark || t.memo) result.push_back(std::move(t));
    }
    // What it takes to show the marked ones, in a second batch.
    struct Details {
        xcb_get_property_cookie_t states, extents, hints;
        xcb_get_geometry_cookie_t geometry;
    };
    std::vector<Details> details;
    details.reserve(result.size());
    for (const auto& t : result)
        details.push_back({xcb_get_property(c, 0, t.window, a._NET_WM_STATE, XCB_ATOM_ATOM, 0, 64),
                           xcb_get_property(c, 0, t.window, a._NET_FRAME_EXTENTS, XCB_ATOM_CARDINAL, 0, 4),
                           xcb_get_property(c, 0, t.window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0,
                                            XCB_ICCCM_NUM_WM_SIZE_HINTS_ELEMENTS),
                           xcb_get_geometry(c, t.window)});
    if (!result.empty()) ++roundTrips_;
    for (std::size_t i = 0; i < result.size(); ++i) {
        auto& t = result[i];
        Reply<xcb_get_property_reply_t> states(xcb_get_property_reply(c, details[i].states, nullptr));
        Reply<xcb_get_property_reply_t> extents(xcb_get_property_reply(c, details[i].extents, nullptr));
        Reply<xcb_get_property_reply_t> hints(xcb_get_property_reply(c, details[i].hints, nullptr));
        Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, details[i].geometry, nullptr));
        for (auto st : words(states.get())) t.states.push_back(st);
        if (auto v = words(extents.get()); v.size() == 4) t.extents = FrameExtents{double(v[0]), double(v[1]), double(v[2]), double(v[3])};
        if (hints) {
            xcb_size_hints_t h;
            std::memset(&h, 0, sizeof h);
            if (xcb_icccm_get_wm_size_hints_from_reply(&h, hints.get()) && (h.flags & XCB_ICCCM_SIZE_HINT_P_MIN_SIZE) &&
                (h.min_width > 0 || h.min_height > 0))
                t.minimumSize = Size{double(h.min_width), double(h.min_height)};
        }
        // Here the geometry is the root child's own, relative to the root, and includes its border
        // twice.
        if (geometry)
            t.geometry = Rect{double(geometry->x), double(geometry->y), geometry->width + 2.0 * geometry->border_width,
                              geometry->height + 2.0 * geometry->border_width};
    }
    return result;
}

std::vector<std::pair<xcb_window_t, Rect>> X11Desktop::hiddenWindows() {
    // Reads the marks from the server for every listed client, past the cache, after sending what
    // is gathered.
    writeMarks();
    refresh();
    auto* c = connection_.xcb();
    std::vector<xcb_get_property_cookie_t> cookies;
    cookies.reserve(clientList_.size());
    for (auto w : clientList_) cookies.push_back(xcb_get_property(c, 0, w, hiddenMark_, XCB_ATOM_INTEGER, 0, 4));
    ++roundTrips_;
    std::vector<std::pair<xcb_window_t, Rect>> result;
    for (std::size_t i = 0; i < cookies.size(); ++i) {
        Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookies[i], nullptr));
        auto v = integers(reply.get(), 4);
        if (!v) continue;
        // A frame of no size cannot be shown again as it was: the window keeps its own.
        result.emplace_back(clientList_[i], Rect{double((*v)[0]), double((*v)[1]), double(std::max((*v)[2], 0)), double(std::max((*v)[3], 0))});
    }
    return result;
}

std::optional<Rect> X11Desktop::outerFrame(xcb_window_t window) {
    xcb_window_t one[] = {window};
    return outerFrames(one).front();
}

pid_t X11Desktop::processOf(xcb_window_t window) {
    refresh();
    return cachedProcessOf(window);
}

pid_t X11Desktop::cachedProcessOf(xcb_window_t window) {
    // Without a pid, windows are grouped by their id with the resource mask bits cleared. The
    // first such base seen gets -1, the next -2, and so on, and keeps its number.
    if (auto it = clientData_.find(window); it != clientData_.end() && !it->second.gone && it->second.properties &&
                                            it->second.properties->pid)
        return *it->second.properties->pid;
    // Windows of one X connection share the bits above the resource mask.
    const auto base = window & ~xcb_get_setup(connection_.xcb())->resource_id_mask;
    auto [it, inserted] = standInPids_.try_emplace(base, 0);
    if (inserted) it->second = -static_cast<pid_t>(standInPids_.size());
    return it->second;
}

xcb_window_t X11Desktop::activeWindow() {
    takeNews();
    // A round trip only after a notice of change; otherwise the cached value is returned.
    if (activeStale_) {
        activeStale_ = false;
        ++roundTrips_;
        auto v = connection_.cardinals(connection_.root(), connection_.ewmh()._NET_ACTIVE_WINDOW);
        active_ = v && !v->empty() ? (*v)[0] : XCB_NONE;
    }
    return active_;
}

std::optional<std::uint32_t> X11Desktop::currentDesktop() {
    takeNews();
    if (desktopStale_) {
        desktopStale_ = false;
        ++roundTrips_;
        auto v = connection_.cardinals(connection_.root(), connection_.ewmh()._NET_CURRENT_DESKTOP);
        desktop_ = v && !v->empty() ? std::optional<std::uint32_t>((*v)[0]) : std::nullopt;
    }
    return desktop_;
}

bool X11Desktop::isOnCurrentDesktop(const ClientProperties& p) {
    // 0xffffffff means every desktop. An unset desktop, or an unknown current one, also counts as
    // current.
    if (!p.desktop || *p.desktop == 0xffffffffu) return true;
    auto current = currentDesktop();
    return !current || *current == *p.desktop;
}

bool X11Desktop::stateReadAfter(const ClientProperties& p, std::uint32_t sequence) {
    const std::uint32_t read = p.wmState ? p.wmStateRead : p.statesRead;
    // Compared modulo 2^32: a read at 5 after a request numbered 0xfffffffe differs by 7, a
    // positive number, so it came after.
    return static_cast<std::int32_t>(read - sequence) > 0;  // sequence numbers wrap
}

bool X11Desktop::isIconic(const ClientProperties& p) const {
    // WM_STATE, when set, overrides _NET_WM_STATE_HIDDEN.
    if (p.wmState) return *p.wmState == XCB_ICCCM_WM_STATE_ICONIC;
    return p.has(connection_.ewmh()._NET_WM_STATE_HIDDEN);
}

const std::vector<Monitor>& X11Desktop::monitors() {
    takeNews();
    // Read when stale, and also while the list is empty, which is never the case after a read.
    if (monitorsStale_ || monitors_.empty()) readMonitors();
    return monitors_;
}

Size X11Desktop::rootSize() {
    monitors();
    return rootSize_;
}

Point X11Desktop::origin() {
    // Never empty, and the primary is at the front once read.
    const auto& list = monitors();
    return list.front().frame.origin();
}

void X11Desktop::readMonitors() {
    monitorsStale_ = false;
    auto* c = connection_.xcb();
    std::vector<Monitor> list;
    // The root geometry request goes out first and its reply is read at the end, sharing the
    // monitor round trips.
    auto rootGeometry = xcb_get_geometry(c, connection_.root());
    ++roundTrips_;
    if (connection_.randrEventBase()) {
        Reply<xcb_randr_get_monitors_reply_t> reply(
            xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, connection_.root(), 1), nullptr));
        if (reply) {
            std::vector<xcb_get_atom_name_cookie_t> names;
            std::vector<std::optional<xcb_randr_get_output_property_cookie_t>> edids;
            for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem; xcb_randr_monitor_info_next(&it)) {
                const auto* m = it.data;
                Monitor monitor;
                monitor.frame = Rect{double(m->x), double(m->y), double(m->width), double(m->height)};
                monitor.primary = m->primary != 0;
                names.push_back(xcb_get_atom_name(c, m->name));
                if (m->nOutput > 0) {
                    monitor.output = xcb_randr_monitor_info_outputs(m)[0];
                    // Only the first output's EDID is read: 128 units of 32 bits, which is 512
                    // bytes.
                    edids.push_back(xcb_randr_get_output_property(c, *monitor.output, connection_.atoms().EDID,
                                                                  XCB_GET_PROPERTY_TYPE_ANY, 0, 128, 0, 0));
                } else {
                    edids.push_back(std::nullopt);
                }
                list.push_back(monitor);
            }
            for (std::size_t i = 0; i < list.size(); ++i) {
                Reply<xcb_get_atom_name_reply_t> name(xcb_get_atom_name_reply(c, names[i], nullptr));
                if (name)
                    list[i].name.assign(xcb_get_atom_name_name(name.get()),
                                        static_cast<std::size_t>(xcb_get_atom_name_name_length(name.get())));
                if (!edids[i]) continue;
                Reply<xcb_randr_get_output_property_reply_t> edid(
                    xcb_randr_get_output_property_reply(c, *edids[i], nullptr));
                if (!edid || edid->format != 8) continue;
                std::span<const std::uint8_t> bytes(xcb_randr_get_output_property_data(edid.get()),
                                                    static_cast<std::size_t>(xcb_randr_get_output_property_data_length(edid.get())));
                if (auto info = parseEdid(bytes)) {
                    if (!info->name.empty()) list[i].name = info->name;
                    list[i].serialNumber = info->serialNumber;
                }
            }
        }
    }
    Reply<xcb_get_geometry_reply_t> root(xcb_get_geometry_reply(c, rootGeometry, nullptr));
    const auto& screen = connection_.screen();
    rootSize_ = root ? Size{double(root->width), double(root->height)}
                     : Size{double(screen.width_in_pixels), double(screen.height_in_pixels)};
    std::erase_if(list, [](const Monitor& m) { return m.frame.width <= 0 || m.frame.height <= 0; });
    // With no usable monitor, the whole root counts as one primary monitor.
    if (list.empty()) list.push_back(Monitor{Rect{0, 0, rootSize_.width, rootSize_.height}, "", 0, std::nullopt, true});
    // The primary first; without a primary the server's first monitor counts as primary.
    auto primary = std::find_if(list.begin(), list.end(), [](const Monitor& m) { return m.primary; });
    if (primary == list.end()) primary = list.begin();
    // Moves the primary to the front and keeps the others in order: [A, B, C] with C primary
    // becomes [C, A, B].
    std::rotate(list.begin(), primary, primary + 1);
    list.front().primary = true;
    monitors_ = std::move(list);
}

}  // namespace mosaro::platform::x11
