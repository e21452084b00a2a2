#include "platform/x11/X11WindowService.hpp"

#include <unistd.h>
#include <fmt/format.h>
#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/display/ParkingSpot.hpp"
#include "core/layout/FrameFitting.hpp"
#include "core/support/Geometry.hpp"
#include "core/support/MosaroLog.hpp"
#include "core/workspace/WindowManageability.hpp"
#include "platform/x11/NetWmIcon.hpp"

namespace mosaro::platform::x11 {

namespace {

constexpr std::uint32_t gravityNorthWest = 1;
constexpr std::uint32_t moveX = 1 << 8, moveY = 1 << 9, moveWidth = 1 << 10, moveHeight = 1 << 11;
// Window managers honour geometry requests marked as coming from the application itself;
// pager-marked ones are ignored by some.
constexpr std::uint32_t sourceApplication = 1 << 12;
constexpr std::uint32_t sourcePager = 2;
constexpr std::uint32_t stateRemove = 0;

// A coordinate for the protocol's 32-bit fields (x, y as signed, sizes at least 1).
std::uint32_t protocolInt(double value, double low, double high) {
    auto n = roundedInt64(std::clamp(std::isfinite(value) ? value : 0.0, low, high)).value_or(0);
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(n));
}

std::int32_t protocolInteger(double value) { return static_cast<std::int32_t>(protocolInt(value, -32768, 32767)); }

std::string processName(pid_t pid) {
    if (pid <= 0) return {};
    std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

std::string executableOf(pid_t pid) {
    if (pid <= 0) return {};
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
    return error ? std::string() : path.string();
}

}  // namespace

// ------------------------------------------------------------------------------------------
class X11WindowService::Observer final : public FrameObserver {
public:
    Observer(X11WindowService& service, pid_t pid, std::function<void(ElementRef)> onChange)
        : service_(&service), pid_(pid), onChange_(std::move(onChange)) {
        service_->observers_.insert(this);
    }
    ~Observer() override {
        if (service_) service_->observers_.erase(this);
    }
    bool add(ElementRef window) override {
        if (!service_) return false;
        auto w = static_cast<xcb_window_t>(window.value);
        if (!service_->desktop_.isClient(w) || service_->desktop_.processOf(w) != pid_) return false;
        watched_.insert(w);
        return true;
    }
    void remove(ElementRef window) override { watched_.erase(static_cast<xcb_window_t>(window.value)); }
    bool watches(xcb_window_t w) const { return watched_.contains(w); }
    const std::function<void(ElementRef)>& callback() const { return onChange_; }
    void detach() { service_ = nullptr; }

private:
    X11WindowService* service_;
    pid_t pid_;
    std::function<void(ElementRef)> onChange_;
    std::set<xcb_window_t> watched_;
};

template <typename F>
Subscription X11WindowService::add(Handlers<F>& handlers, F f) {
    auto id = handlers.next++;
    handlers.items.emplace(id, std::move(f));
    std::weak_ptr<bool> alive = alive_;
    return Subscription([&handlers, id, alive] {
        if (auto a = alive.lock(); a && *a) handlers.items.erase(id);
    });
}

// ------------------------------------------------------------------------------------------
X11WindowService::X11WindowService(X11Desktop& desktop) : desktop_(desktop), connection_(desktop.connection()) {
    observer_ = connection_.observe([this](const xcb_generic_event_t& e) { observe(e); });
    listener_ = connection_.listen([this](const xcb_generic_event_t& e) { listen(e); });
    noteWindowManager();
    lastActive_ = desktop_.activeWindow();
    lastDesktop_ = desktop_.currentDesktop();
    knownProcesses_ = processes();
}

X11WindowService::~X11WindowService() {
    if (barrier_ != XCB_NONE) xcb_destroy_window(connection_.xcb(), barrier_);
    *alive_ = false;
    for (auto* o : observers_) o->detach();
}

pid_t X11WindowService::ownProcessIdentifier() { return getpid(); }

std::set<pid_t> X11WindowService::processes() {
    const auto& list = desktop_.processes();
    return std::set<pid_t>(list.begin(), list.end());
}

std::string X11WindowService::subroleOf(const ClientProperties& p) const {
    const auto& a = connection_.ewmh();
    for (auto type : p.types) {
        if (type == a._NET_WM_WINDOW_TYPE_NORMAL) return roles::standardWindow;
        if (type == a._NET_WM_WINDOW_TYPE_DIALOG) return roles::dialog;
        if (type == a._NET_WM_WINDOW_TYPE_UTILITY || type == a._NET_WM_WINDOW_TYPE_TOOLBAR ||
            type == a._NET_WM_WINDOW_TYPE_MENU || type == a._NET_WM_WINDOW_TYPE_DROPDOWN_MENU ||
            type == a._NET_WM_WINDOW_TYPE_POPUP_MENU || type == a._NET_WM_WINDOW_TYPE_TOOLTIP ||
            type == a._NET_WM_WINDOW_TYPE_COMBO || type == a._NET_WM_WINDOW_TYPE_DND)
            return roles::floatingWindow;
        if (type == a._NET_WM_WINDOW_TYPE_SPLASH || type == a._NET_WM_WINDOW_TYPE_NOTIFICATION ||
            type == a._NET_WM_WINDOW_TYPE_DOCK || type == a._NET_WM_WINDOW_TYPE_DESKTOP)
            return roles::systemDialog;
        // Unknown types (extensions of other desktops) fall through to the next preference.
    }
    // No type: a transient window is a dialog, any other a normal window.
    return p.transientFor != XCB_NONE ? roles::dialog : roles::standardWindow;
}

bool X11WindowService::isNormal(const ClientProperties& p) const {
    return subroleOf(p) == roles::standardWindow && !p.has(connection_.ewmh()._NET_WM_STATE_SKIP_TASKBAR);
}

std::optional<RunningApplication> X11WindowService::describe(pid_t pid, const std::vector<xcb_window_t>& windows) {
    if (windows.empty()) return std::nullopt;
    RunningApplication app;
    app.processIdentifier = pid;
    app.activationPolicy = ActivationPolicy::accessory;
    for (auto w : windows) {
        auto p = desktop_.properties(w);
        if (!p) continue;
        if (!app.name && !p->className.empty()) app.name = p->className;
        if (isNormal(*p)) app.activationPolicy = ActivationPolicy::regular;
    }
    const auto& facts = factsOf(pid);
    if (!app.name && !facts.name.empty()) app.name = facts.name;
    app.executablePath = facts.executable;
    return app;
}

const X11WindowService::ProcessFacts& X11WindowService::factsOf(pid_t pid) {
    auto it = processFacts_.find(pid);
    if (it == processFacts_.end()) it = processFacts_.emplace(pid, ProcessFacts{processName(pid), executableOf(pid)}).first;
    return it->second;
}

std::vector<RunningApplication> X11WindowService::runningApplications() {
    const std::vector<pid_t> order = desktop_.processes();
    std::vector<RunningApplication> result;
    result.reserve(order.size());
    for (auto pid : order) {
        const std::vector<xcb_window_t> windows = desktop_.clientsOf(pid);
        if (auto app = describe(pid, windows)) result.push_back(std::move(*app));
    }
    return result;
}

std::optional<RunningApplication> X11WindowService::application(pid_t pid) {
    const std::vector<xcb_window_t> windows = desktop_.clientsOf(pid);
    return describe(pid, windows);
}

std::optional<RunningApplication> X11WindowService::frontmostApplication() {
    auto active = desktop_.activeWindow();
    if (active == XCB_NONE || !desktop_.isClient(active)) return std::nullopt;
    return application(desktop_.processOf(active));
}

bool X11WindowService::activateApplication(pid_t pid) {
    auto window = focusedWindow(pid);
    if (!window) return false;
    // Its window has just been asked for: asking for the application again would only repeat
    // that request (or, read from an active window not yet updated, override it).
    if (pendingActivation_ && pendingActivation_->window == window->value) return true;
    return setMain(*window);
}

std::expected<std::vector<ElementRef>, WindowReadError> X11WindowService::windows(pid_t pid) {
    // A copy: reading a client's properties may take the server's news and regroup.
    const std::vector<xcb_window_t> clients = desktop_.clientsOf(pid);
    if (clients.empty()) return std::unexpected(WindowReadError::notAnApplication);
    std::vector<ElementRef> result;
    for (auto w : clients) {
        auto p = desktop_.properties(w);
        if (p && desktop_.isOnCurrentDesktop(*p)) result.push_back(ElementRef{w});
    }
    return result;
}

std::optional<ElementRef> X11WindowService::focusedWindow(pid_t pid) {
    if (pendingActivation_ && desktop_.isClient(pendingActivation_->window) && desktop_.processOf(pendingActivation_->window) == pid)
        return ElementRef{pendingActivation_->window};
    auto active = desktop_.activeWindow();
    if (active != XCB_NONE && desktop_.isClient(active) && desktop_.processOf(active) == pid) return ElementRef{active};
    if (auto it = lastFocused_.find(pid); it != lastFocused_.end() && desktop_.isClient(it->second)) {
        auto p = desktop_.properties(it->second);
        if (p && desktop_.isOnCurrentDesktop(*p)) return ElementRef{it->second};
    }
    // Never focused while we watched: the newest window of the process on this desktop.
    auto list = windows(pid);
    if (!list || list->empty()) return std::nullopt;
    return list->back();
}

bool X11WindowService::isOffScreen(const Rect& frame) {
    for (const auto& m : desktop_.monitors()) {
        auto area = desktop_.toEngine(m.frame);
        auto common = frame.intersection(area);
        if (!common.isNull() && common.width >= 2 && common.height >= 2) return false;
    }
    return true;
}

Point X11WindowService::parkingSpot() {
    std::vector<Rect> screens;
    for (const auto& m : desktop_.monitors()) screens.push_back(desktop_.toEngine(m.frame));
    return ParkingSpot::origin(screens);
}

std::optional<Point> X11WindowService::parkedAt(xcb_window_t window, const ClientProperties& properties) {
    // On its way back: still ours, but no longer parked.
    if (settleShowing(window, properties)) return std::nullopt;
    auto& parked = desktop_.parked();
    auto it = parked.find(window);
    if (it == parked.end()) {
        // Hidden by this run or an earlier one, whatever window managers have handled the
        // window since (one that takes over lists it anew, iconic as the last one left it):
        // the mark says so, and such a window is never one the user minimized.
        if (!desktop_.isIconic(properties) || !desktop_.hiddenMarkOf(window, properties) ||
            minimizedOnRequest_.contains(window))
            return std::nullopt;
        return parked.emplace(window, ParkedWindow{parkingSpot(), 0, true, true}).first->second.at;
    }
    if (desktop_.isIconic(properties)) {
        // Only a state read after our request tells that it was carried out: one read
        // before it (from an earlier hiding, say, its end not heard of yet) says nothing.
        if (X11Desktop::stateReadAfter(properties, it->second.requested)) it->second.seenIconic = true;
    } else if (it->second.seenIconic && isShownByWindowManager(properties)) {
        // Someone else showed it (a taskbar): it is no longer ours to bring back.
        parked.erase(it);
        desktop_.clearHiddenMark(window);
        return std::nullopt;
    }
    return it->second.at;
}

bool X11WindowService::isShownByWindowManager(const ClientProperties& properties) {
    // Only a running window manager shows a window, and only a state it wrote says so: one
    // that ends may leave the window withdrawn, or without a state at all.
    if (!windowManagerSeen_ || *windowManagerSeen_ == XCB_NONE) return false;
    if (properties.wmState) return *properties.wmState == XCB_ICCCM_WM_STATE_NORMAL;
    return !properties.has(connection_.ewmh()._NET_WM_STATE_HIDDEN);
}

std::optional<Rect> X11WindowService::reportedFrame(xcb_window_t window) {
    auto p = desktop_.properties(window);
    if (!p) return std::nullopt;
    auto parked = parkedAt(window, *p);
    auto root = desktop_.outerFrame(window);
    if (!root) return std::nullopt;
    auto frame = desktop_.toEngine(*root);
    if (parked) {
        frame.x = parked->x;
        frame.y = parked->y;
    }
    return frame;
}

WindowAttributes X11WindowService::attributesOf(xcb_window_t window, const std::optional<Rect>& rootFrame) {
    WindowAttributes a;
    auto p = desktop_.properties(window);
    if (!p) return a;
    auto parked = parkedAt(window, *p);
    a.title = p->title.value_or("");
    a.role = std::string(roles::window);
    a.subrole = subroleOf(*p);
    if (rootFrame) {
        auto frame = desktop_.toEngine(*rootFrame);
        a.position = parked ? *parked : frame.origin();
        a.size = frame.size();
    }
    const auto& atoms = connection_.ewmh();
    a.isModal = p->has(atoms._NET_WM_STATE_MODAL);
    a.isFullscreen = p->has(atoms._NET_WM_STATE_FULLSCREEN);
    a.isMinimized = desktop_.isIconic(*p) && !parked;
    a.isSizeSettable = !(p->minimumSize && p->maximumSize && *p->minimumSize == *p->maximumSize);
    a.isPositionSettable = true;
    if (p->memo) a.memo = WindowMemo{p->memo->workspace, p->memo->floating, p->memo->order, desktop_.toEngine(p->memo->frame)};
    return a;
}

WindowAttributes X11WindowService::attributes(ElementRef element) {
    auto w = static_cast<xcb_window_t>(element.value);
    if (!desktop_.isClient(w)) return {};
    return attributesOf(w, desktop_.outerFrame(w));
}

std::vector<WindowAttributes> X11WindowService::attributes(std::span<const ElementRef> elements) {
    std::vector<xcb_window_t> windows;
    windows.reserve(elements.size());
    for (auto e : elements) windows.push_back(static_cast<xcb_window_t>(e.value));
    desktop_.clients();  // every client's properties in one batch
    auto frames = desktop_.outerFrames(windows);
    std::vector<WindowAttributes> result;
    result.reserve(windows.size());
    for (std::size_t i = 0; i < windows.size(); ++i)
        result.push_back(desktop_.isClient(windows[i]) ? attributesOf(windows[i], frames[i]) : WindowAttributes{});
    return result;
}

std::optional<Point> X11WindowService::position(ElementRef element) {
    auto frame = reportedFrame(static_cast<xcb_window_t>(element.value));
    return frame ? std::optional<Point>(frame->origin()) : std::nullopt;
}

std::optional<Size> X11WindowService::size(ElementRef element) {
    auto frame = reportedFrame(static_cast<xcb_window_t>(element.value));
    return frame ? std::optional<Size>(frame->size()) : std::nullopt;
}

std::optional<Size> X11WindowService::minimumSize(ElementRef element) {
    auto p = desktop_.properties(static_cast<xcb_window_t>(element.value));
    if (!p || !p->minimumSize) return std::nullopt;
    const auto& e = p->extents;
    return Size{p->minimumSize->width + e.left + e.right, p->minimumSize->height + e.top + e.bottom};
}

std::optional<Rect> X11WindowService::frame(ElementRef element) { return reportedFrame(static_cast<xcb_window_t>(element.value)); }

std::optional<bool> X11WindowService::isMinimized(ElementRef element) {
    auto w = static_cast<xcb_window_t>(element.value);
    auto p = desktop_.properties(w);
    if (!p) return std::nullopt;
    if (parkedAt(w, *p)) return false;
    return desktop_.isIconic(*p);
}

bool X11WindowService::isParked(ElementRef element) {
    auto w = static_cast<xcb_window_t>(element.value);
    auto p = desktop_.properties(w);
    return p && parkedAt(w, *p).has_value();
}

std::optional<std::string> X11WindowService::title(ElementRef element) {
    auto p = desktop_.properties(static_cast<xcb_window_t>(element.value));
    if (!p) return std::nullopt;
    return p->title.value_or("");
}

std::optional<std::string> X11WindowService::role(ElementRef element) {
    if (!desktop_.properties(static_cast<xcb_window_t>(element.value))) return std::nullopt;
    return std::string(roles::window);
}

std::optional<std::string> X11WindowService::subrole(ElementRef element) {
    auto p = desktop_.properties(static_cast<xcb_window_t>(element.value));
    if (!p) return std::nullopt;
    return subroleOf(*p);
}

std::optional<pid_t> X11WindowService::processIdentifier(ElementRef element) {
    auto w = static_cast<xcb_window_t>(element.value);
    if (!desktop_.isClient(w)) return std::nullopt;
    return desktop_.processOf(w);
}

std::optional<ElementRef> X11WindowService::windowOf(ElementRef element) {
    if (!desktop_.isClient(static_cast<xcb_window_t>(element.value))) return std::nullopt;
    return element;
}

// ------------------------------------------------------------------------------------------
std::optional<Size> X11WindowService::reportedClientSize(xcb_window_t window) {
    auto p = desktop_.properties(window);
    auto outer = desktop_.outerFrame(window);
    if (!p || !outer) return std::nullopt;
    const auto& e = p->extents;
    return Size{outer->width - e.left - e.right, outer->height - e.top - e.bottom};
}

std::optional<Size> X11WindowService::intendedClientSize(xcb_window_t window) {
    auto reported = reportedClientSize(window);
    if (auto it = requestedSizes_.find(window); it != requestedSizes_.end()) {
        if (reported && reported == it->second.before) return it->second.requested;
        requestedSizes_.erase(it);
    }
    return reported;
}

void X11WindowService::moveResize(xcb_window_t window, std::uint32_t flags, double x, double y, double width, double height) {
    // Some window managers (fluxbox) fill in a size the request leaves out with the size of the
    // frame, decoration included, and so grow the client by its decoration with every move. A
    // move therefore names the size the window is to keep, including a resize still on its way.
    if (!(flags & moveWidth) || !(flags & moveHeight))
        if (auto size = intendedClientSize(window)) {
            if (!(flags & moveWidth)) width = size->width;
            if (!(flags & moveHeight)) height = size->height;
            flags |= moveWidth | moveHeight;
        }
    if (noWindowManager()) {
        // Nobody to ask: a top-level window now, moved by the client itself.
        std::uint16_t mask = 0;
        std::vector<std::uint32_t> values;
        const std::pair<std::uint32_t, std::uint16_t> parts[] = {{moveX, XCB_CONFIG_WINDOW_X},
                                                                 {moveY, XCB_CONFIG_WINDOW_Y},
                                                                 {moveWidth, XCB_CONFIG_WINDOW_WIDTH},
                                                                 {moveHeight, XCB_CONFIG_WINDOW_HEIGHT}};
        const std::uint32_t given[] = {protocolInt(x, -32768, 32767), protocolInt(y, -32768, 32767), protocolInt(width, 1, 32767),
                                       protocolInt(height, 1, 32767)};
        for (std::size_t i = 0; i < 4; ++i)
            if (flags & parts[i].first) {
                mask |= parts[i].second;
                values.push_back(given[i]);
            }
        if (mask) xcb_configure_window(connection_.xcb(), window, mask, values.data());
        return;
    }
    connection_.sendToRoot(window, connection_.ewmh()._NET_MOVERESIZE_WINDOW, gravityNorthWest | flags | sourceApplication,
                           protocolInt(x, -32768, 32767), protocolInt(y, -32768, 32767), protocolInt(width, 1, 32767),
                           protocolInt(height, 1, 32767));
    // Sent with the other requests of the pass: the main loop flushes before it waits.
}

std::optional<ParkedWindow> X11WindowService::unpark(xcb_window_t window) {
    auto& parked = desktop_.parked();
    if (auto p = desktop_.properties(window)) parkedAt(window, *p);  // found hidden by the mark, too
    auto it = parked.find(window);
    if (it == parked.end()) return std::nullopt;
    auto entry = it->second;
    parked.erase(it);
    // Hidden under another window manager than the one that shows it: that one took it in iconic.
    if (entry.hiddenUnder != windowManagerSeen_.value_or(XCB_NONE)) entry.takenOver = true;
    return entry;
}

void X11WindowService::deiconify(xcb_window_t window, bool takenOver) {
    if (auto it = minimizedOnRequest_.find(window); it != minimizedOnRequest_.end()) {
        if (it->second != windowManagerSeen_.value_or(XCB_NONE)) takenOver = true;
        minimizedOnRequest_.erase(it);
    }
    if (noWindowManager()) {
        // Shown at once, by ourselves.
        showing_.erase(window);
        desktop_.clearHiddenMark(window);
        auto p = desktop_.properties(window);
        showUnmanaged(window, p ? p->states : std::vector<xcb_atom_t>{});
        return;
    }
    // Asked again from the start, also when it is on its way already: this request comes
    // after whatever hid it since.
    auto& showing = showing_[window];
    showing.takenOver = showing.takenOver || takenOver;
    showing.asked = 0;
    askToShow(window, showing);
    lookAgainAt(showing.askAgain);
}

void X11WindowService::lookAgainAt(std::chrono::steady_clock::time_point when) {
    if (!timers_ || (nextLook_ && nextLookAt_ <= when)) return;
    nextLookAt_ = when;
    const auto delay = std::max(Duration(0), std::chrono::duration_cast<Duration>(when - std::chrono::steady_clock::now()));
    nextLook_ = timers_->schedule(delay, [this] { lookAtShowing(); });
}

void X11WindowService::askToShow(xcb_window_t window, Showing& showing) {
    // Removing the hidden state brings a window back without focusing it where the window
    // manager allows that; mapping it is the ICCCM way for those that do not. Sent with the
    // other requests of the pass: the main loop flushes before it waits.
    const auto& atoms = connection_.ewmh();
    connection_.sendToRoot(window, atoms._NET_WM_STATE, stateRemove, atoms._NET_WM_STATE_HIDDEN, 0, sourcePager);
    showing.requested = xcb_map_window(connection_.xcb(), window).sequence;
    // A window the window manager took in iconic may be mapped already inside its hidden
    // frame: only activating it shows it there. The engine activates the window it wants in
    // front after the pass. Asked again, a window is activated whoever hid it: metacity under
    // load was seen keeping a window it took over in such a frame however often it was mapped.
    if (showing.takenOver || showing.asked > 0)
        showing.requested = connection_.sendToRoot(window, atoms._NET_ACTIVE_WINDOW, sourcePager, XCB_CURRENT_TIME, desktop_.activeWindow());
    // A window manager takes a window in within a frame or two; one that dropped the request
    // (it had not taken the window in yet) is asked again after 0.25, 0.5, 1, 2 and 4 s.
    showing.askAgain = std::chrono::steady_clock::now() + std::chrono::milliseconds(250 << std::min(showing.asked, 4));
    ++showing.asked;
}

bool X11WindowService::settleShowing(xcb_window_t window, const ClientProperties& properties) {
    auto it = showing_.find(window);
    if (it == showing_.end()) return false;
    // Only a state read after the last request says that it was carried out.
    if (X11Desktop::stateReadAfter(properties, it->second.requested) && isShownByWindowManager(properties)) {
        showing_.erase(it);
        desktop_.clearHiddenMark(window);
    }
    return true;
}

void X11WindowService::lookAtShowing() {
    nextLook_ = {};
    constexpr int mostAsks = 6;
    const auto now = std::chrono::steady_clock::now();
    // A copy: asking and settling change the set.
    std::vector<xcb_window_t> windows;
    for (const auto& entry : showing_) windows.push_back(entry.first);
    for (const xcb_window_t w : windows) {
        auto p = desktop_.properties(w);
        if (!p) {
            // Gone, or no longer listed: its mark tells a later look that it is still ours.
            showing_.erase(w);
            continue;
        }
        if (noWindowManager()) {
            deiconify(w);
            continue;
        }
        settleShowing(w, *p);
        auto it = showing_.find(w);
        if (it == showing_.end() || it->second.asked >= mostAsks) continue;
        if (now >= it->second.askAgain) {
            MosaroLog::windows.info(fmt::format("Window {:#x} still reads iconic \u2014 asked again to show it", w));
            askToShow(w, it->second);
        }
        // Asked often enough: it keeps its mark (quitting shows it), and any later read that
        // finds it shown ends that.
        if (it->second.asked < mostAsks) lookAgainAt(it->second.askAgain);
    }
    desktop_.writeMarks();
    connection_.flush();
}

void X11WindowService::showUnmanaged(xcb_window_t window, const std::vector<xcb_atom_t>& states) {
    auto* c = connection_.xcb();
    const auto& atoms = connection_.ewmh();
    const std::uint32_t normal[2] = {XCB_ICCCM_WM_STATE_NORMAL, XCB_NONE};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, connection_.atoms().WM_STATE, connection_.atoms().WM_STATE, 32, 2, normal);
    std::vector<xcb_atom_t> kept;
    for (auto state : states)
        if (state != atoms._NET_WM_STATE_HIDDEN) kept.push_back(state);
    if (kept.size() != states.size())
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atoms._NET_WM_STATE, XCB_ATOM_ATOM, 32,
                            static_cast<std::uint32_t>(kept.size()), kept.data());
    xcb_map_window(c, window);
}

Rect X11WindowService::shownAgain(const Rect& mark, const Rect& current, std::optional<Size> minimumSize, const FrameExtents& e) {
    // A mark of no size cannot be shown as it was: the window keeps its own size.
    Rect frame = mark;
    if (frame.width <= 0 || frame.height <= 0) frame = Rect{mark.x, mark.y, current.width, current.height};
    Size smallest{WindowManageability::minimumWidth, WindowManageability::minimumHeight};
    if (minimumSize) {
        smallest.width = std::max(smallest.width, minimumSize->width + e.left + e.right);
        smallest.height = std::max(smallest.height, minimumSize->height + e.top + e.bottom);
    }
    std::vector<Rect> screens;
    for (const auto& m : desktop_.monitors()) screens.push_back(m.frame);
    return FrameFitting::shownAgain(frame, smallest, screens, screens);
}

std::uint32_t X11WindowService::iconify(xcb_window_t window, const Rect& shownFrame) {
    // One on its way back that never read shown keeps the frame it was last shown at.
    if (!showing_.erase(window)) desktop_.markHidden(window, shownFrame);
    return connection_.sendToRoot(window, connection_.atoms().WM_CHANGE_STATE, XCB_ICCCM_WM_STATE_ICONIC);
}

std::size_t X11WindowService::bringBackHiddenWindows() {
    const auto hidden = desktop_.hiddenWindows();
    std::size_t shown = 0;
    for (const auto& [w, mark] : hidden) {
        desktop_.parked().erase(w);
        auto p = desktop_.properties(w);
        // Shown by someone else meanwhile (a taskbar): it stays where it is now.
        if (p && !desktop_.isIconic(*p)) {
            desktop_.clearHiddenMark(w);
            continue;
        }
        ++shown;
        if (p) {
            const auto& e = p->extents;
            const Rect frame = shownAgain(mark, desktop_.outerFrame(w).value_or(Rect{}), p->minimumSize, e);
            moveResize(w, moveX | moveY | moveWidth | moveHeight, frame.x, frame.y, frame.width - e.left - e.right,
                       frame.height - e.top - e.bottom);
        }
        // Shown after it has its place (see setPosition). The window manager that runs may
        // have taken it in iconic (see deiconify).
        deiconify(w, true);
    }
    connection_.flush();
    return shown;
}

std::size_t X11WindowService::releaseUnmanaged() {
    auto* c = connection_.xcb();
    std::size_t shown = 0;
    for (const auto& t : desktop_.markedTopLevelWindows()) {
        if (t.mark) {
            // No frame around it now: the next window manager puts its frame where the window
            // is (north-west gravity, the ICCCM default).
            const auto& e = t.extents;
            const Rect frame = shownAgain(*t.mark, Rect{t.geometry.x, t.geometry.y, t.geometry.width + e.left + e.right,
                                                        t.geometry.height + e.top + e.bottom},
                                          t.minimumSize, e);
            const std::int32_t values[4] = {protocolInteger(frame.x), protocolInteger(frame.y),
                                            std::max<std::int32_t>(1, protocolInteger(frame.width - e.left - e.right)),
                                            std::max<std::int32_t>(1, protocolInteger(frame.height - e.top - e.bottom))};
            xcb_configure_window(c, t.window,
                                 XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                                 values);
            showUnmanaged(t.window, t.states);
            desktop_.parked().erase(t.window);
            desktop_.clearHiddenMark(t.window);
            ++shown;
        }
        if (t.memo) desktop_.writeMemo(t.window, std::nullopt);
    }
    desktop_.writeMarks();
    return shown;
}

void X11WindowService::unmaximize(xcb_window_t window, const ClientProperties& properties) {
    // A maximized window keeps its place whatever it is asked.
    const auto& atoms = connection_.ewmh();
    if (properties.has(atoms._NET_WM_STATE_MAXIMIZED_VERT) || properties.has(atoms._NET_WM_STATE_MAXIMIZED_HORZ))
        connection_.sendToRoot(window, atoms._NET_WM_STATE, stateRemove, atoms._NET_WM_STATE_MAXIMIZED_VERT,
                               atoms._NET_WM_STATE_MAXIMIZED_HORZ, sourcePager);
}

bool X11WindowService::setPosition(ElementRef element, Point origin) {
    auto w = static_cast<xcb_window_t>(element.value);
    auto p = desktop_.properties(w);
    if (!p || !std::isfinite(origin.x) || !std::isfinite(origin.y)) return false;
    auto current = desktop_.outerFrame(w);
    if (!current) return false;
    Rect target{origin.x, origin.y, std::max(1.0, current->width), std::max(1.0, current->height)};
    auto& parked = desktop_.parked();
    parkedAt(w, *p);  // a window found hidden by its mark is parked already
    if (isOffScreen(target)) {
        // Newly parked: iconified also when it reads iconic still, for it may be on its way
        // back (our request to show it not yet carried out), and this request comes after.
        if (!parked.contains(w)) {
            parked[w].requested = iconify(w, *current);
            parked[w].hiddenUnder = windowManagerSeen_.value_or(XCB_NONE);
        }
        parked[w].at = origin;
        return true;
    }
    const auto returning = unpark(w);
    unmaximize(w, *p);
    auto root = desktop_.toRoot(origin);
    moveResize(w, moveX | moveY, root.x, root.y, 1, 1);
    // Shown only after it has its place: a window manager that animates showing (openbox)
    // loses a move that arrives while the animation runs.
    if (returning) deiconify(w, returning->takenOver);
    return true;
}

bool X11WindowService::setSize(ElementRef element, Size size) {
    auto w = static_cast<xcb_window_t>(element.value);
    auto p = desktop_.properties(w);
    if (!p || !std::isfinite(size.width) || !std::isfinite(size.height)) return false;
    const auto& e = p->extents;
    const Size client{size.width - e.left - e.right, size.height - e.top - e.bottom};
    requestedSizes_[w] = RequestedSize{client, reportedClientSize(w)};
    moveResize(w, moveWidth | moveHeight, 0, 0, client.width, client.height);
    return true;
}

bool X11WindowService::setFrame(ElementRef element, const Rect& frame) {
    auto w = static_cast<xcb_window_t>(element.value);
    auto p = desktop_.properties(w);
    if (!p || !frame.isFinite()) return false;
    // A frame beyond every screen parks the window (see setPosition). A window on screen is
    // moved, resized and moved again: a window manager still placing a window it has just
    // mapped (openbox) may drop the position of a single request.
    if (!parkedAt(w, *p) || isOffScreen(Rect{frame.x, frame.y, std::max(1.0, frame.width), std::max(1.0, frame.height)}))
        return WindowService::setFrame(element, frame);
    const auto& e = p->extents;
    const Size client{frame.width - e.left - e.right, frame.height - e.top - e.bottom};
    // Read while the parked window still answers from its mark (nothing to ask the server).
    requestedSizes_[w] = RequestedSize{client, reportedClientSize(w)};
    const auto returning = unpark(w);
    unmaximize(w, *p);
    const auto root = desktop_.toRoot(frame.origin());
    moveResize(w, moveX | moveY | moveWidth | moveHeight, root.x, root.y, client.width, client.height);
    // Shown after it has its place, in the same flush (see setPosition).
    deiconify(w, returning && returning->takenOver);
    return true;
}

bool X11WindowService::setMinimized(ElementRef element, bool minimized) {
    auto w = static_cast<xcb_window_t>(element.value);
    if (!desktop_.properties(w)) return false;
    const auto wasParked = unpark(w);
    if (minimized) {
        // Its last shown frame: where it is now, unless it was parked or never read shown since
        // (then it has a mark).
        if (!wasParked && !showing_.erase(w)) {
            if (auto frame = desktop_.outerFrame(w)) desktop_.markHidden(w, *frame);
        }
        connection_.sendToRoot(w, connection_.atoms().WM_CHANGE_STATE, XCB_ICCCM_WM_STATE_ICONIC);
        minimizedOnRequest_[w] = windowManagerSeen_.value_or(XCB_NONE);
    } else {
        deiconify(w, wasParked && wasParked->takenOver);
    }
    return true;
}

bool X11WindowService::setMain(ElementRef element) {
    auto w = static_cast<xcb_window_t>(element.value);
    if (!desktop_.isClient(w)) return false;
    const auto sequence =
        connection_.sendToRoot(w, connection_.ewmh()._NET_ACTIVE_WINDOW, sourcePager, XCB_CURRENT_TIME, desktop_.activeWindow());
    connection_.flush();
    pendingActivation_ = Activation{w, sequence};
    // The window we made main is its application's focused window, in front or not.
    lastFocused_[desktop_.processOf(w)] = w;
    return true;
}

bool X11WindowService::raise(ElementRef element) {
    auto w = static_cast<xcb_window_t>(element.value);
    if (!desktop_.isClient(w)) return false;
    connection_.sendToRoot(w, connection_.ewmh()._NET_RESTACK_WINDOW, sourcePager, XCB_NONE, XCB_STACK_MODE_ABOVE);
    connection_.flush();
    return true;
}

bool X11WindowService::pressCloseButton(ElementRef element) {
    auto w = static_cast<xcb_window_t>(element.value);
    if (!desktop_.isClient(w)) return false;
    connection_.sendToRoot(w, connection_.ewmh()._NET_CLOSE_WINDOW, XCB_CURRENT_TIME, sourcePager);
    connection_.flush();
    return true;
}

bool X11WindowService::moveToCurrentDesktop(ElementRef element) {
    constexpr std::uint32_t everyDesktop = 0xffffffff;
    auto w = static_cast<xcb_window_t>(element.value);
    const auto current = desktop_.currentDesktop();
    if (!current || !desktop_.isClient(w)) return false;
    if (auto p = desktop_.properties(w); p && p->desktop && (*p->desktop == *current || *p->desktop == everyDesktop)) return true;
    connection_.sendToRoot(w, connection_.ewmh()._NET_WM_DESKTOP, *current, sourcePager);
    connection_.flush();
    return true;
}

std::optional<Image> X11WindowService::applicationIcon(pid_t pid, int side) {
    for (const xcb_window_t w : desktop_.clients()) {
        if (desktop_.processOf(w) != pid) continue;
        if (auto items = connection_.cardinals(w, connection_.ewmh()._NET_WM_ICON))
            if (auto icon = NetWmIcon::pick(*items, side)) return icon;
    }
    return std::nullopt;
}

std::unique_ptr<FrameObserver> X11WindowService::createFrameObserver(pid_t pid, std::function<void(ElementRef)> onChange) {
    if (!application(pid)) return nullptr;
    return std::make_unique<Observer>(*this, pid, std::move(onChange));
}

// ------------------------------------------------------------------------------------------
Subscription X11WindowService::onApplicationActivated(std::function<void(pid_t)> handler) { return add(activated_, std::move(handler)); }
Subscription X11WindowService::onApplicationTerminated(std::function<void(pid_t)> handler) { return add(terminated_, std::move(handler)); }
Subscription X11WindowService::onActiveSpaceChanged(std::function<void()> handler) { return add(spaceChanged_, std::move(handler)); }

xcb_window_t X11WindowService::runningWindowManager() {
    const auto check = connection_.ewmh()._NET_SUPPORTING_WM_CHECK;
    auto onRoot = connection_.cardinals(connection_.root(), check);
    if (!onRoot || onRoot->empty() || (*onRoot)[0] == XCB_NONE) return XCB_NONE;
    // A window manager that has gone leaves its property behind on the root window, but not
    // its check window.
    auto onWindow = connection_.cardinals((*onRoot)[0], check);
    return onWindow && !onWindow->empty() && (*onWindow)[0] == (*onRoot)[0] ? (*onRoot)[0] : XCB_NONE;
}

void X11WindowService::noteWindowManager() {
    watchCheckWindow();
    const xcb_window_t running = runningWindowManager();
    if (windowManagerSeen_ == running) return;
    // Without a window manager there are no managed clients to list; the client list it
    // writes when it starts brings them in.
    if (running == XCB_NONE) {
        if (!windowManagerSeen_)
            MosaroLog::windows.notice("No EWMH window manager is running; windows are managed as soon as one starts.");
        else
            MosaroLog::windows.notice("The EWMH window manager has gone; the windows keep their workspaces until one runs again.");
    } else if (windowManagerSeen_ && *windowManagerSeen_ == XCB_NONE) {
        MosaroLog::windows.info("An EWMH window manager is running now; managing its windows.");
    } else if (windowManagerSeen_) {
        MosaroLog::windows.info("Another EWMH window manager has taken over; managing its windows.");
    }
    windowManagerSeen_ = running;
}

void X11WindowService::watchCheckWindow() {
    // The window the root names: its end is the news of the window manager's end (the root
    // keeps the property), and one that starts may name it on the root before the window
    // names itself.
    auto onRoot = connection_.cardinals(connection_.root(), connection_.ewmh()._NET_SUPPORTING_WM_CHECK);
    const xcb_window_t named = onRoot && !onRoot->empty() ? (*onRoot)[0] : XCB_NONE;
    if (named == checkWindow_) return;
    checkWindow_ = named;
    if (named == XCB_NONE) return;
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection_.xcb(), named, XCB_CW_EVENT_MASK, &mask);
    connection_.flush();
}

std::optional<std::uint64_t> X11WindowService::windowManager() {
    if (!windowManagerSeen_ || *windowManagerSeen_ == XCB_NONE) return std::nullopt;
    return *windowManagerSeen_;
}

std::optional<std::string> X11WindowService::windowManagerName() {
    const xcb_window_t running = runningWindowManager();
    if (running == XCB_NONE) return std::nullopt;
    // The check window carries the window manager's name.
    auto& ewmh = connection_.ewmh();
    xcb_ewmh_get_utf8_strings_reply_t reply;
    if (!xcb_ewmh_get_wm_name_reply(&ewmh, xcb_ewmh_get_wm_name(&ewmh, running), &reply, nullptr)) return std::nullopt;
    std::string name(reply.strings, reply.strings_len);
    xcb_ewmh_get_utf8_strings_reply_wipe(&reply);
    // A name may end in the terminating zero of a C string.
    if (const auto end = name.find('\0'); end != std::string::npos) name.resize(end);
    if (name.empty()) return std::nullopt;
    return name;
}

void X11WindowService::awaitWindowManagerCaughtUp(Duration limit) {
    auto* c = connection_.xcb();
    const auto& atoms = connection_.ewmh();
    auto supported = connection_.cardinals(connection_.root(), atoms._NET_SUPPORTED);
    if (noWindowManager() || !supported ||
        std::find(supported->begin(), supported->end(), atoms._NET_REQUEST_FRAME_EXTENTS) == supported->end()) {
        // Nobody to ask: a moment for whatever it still does.
        awaitWindowManager(noWindowManager() ? Duration(0) : std::min(limit, Duration(0.3)));
        return;
    }
    if (barrier_ == XCB_NONE) {
        barrier_ = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, barrier_, connection_.root(), -10, -10, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    }
    xcb_delete_property(c, barrier_, atoms._NET_FRAME_EXTENTS);
    connection_.sendToRoot(barrier_, atoms._NET_REQUEST_FRAME_EXTENTS, 0);
    connection_.flush();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(limit);
    while (!connection_.cardinals(barrier_, atoms._NET_FRAME_EXTENTS)) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) break;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(deadline - now, std::chrono::milliseconds(10)));
    }
    // A new turn: what the server reported meanwhile is read now.
    connection_.sync();
}

void X11WindowService::awaitWindowManager(Duration limit) {
    connection_.flush();
    if (limit > Duration(0)) std::this_thread::sleep_for(std::chrono::duration_cast<std::chrono::milliseconds>(limit));
    // A new turn: what the server reported meanwhile is read now.
    connection_.sync();
    // The main loop does not turn while we wait here: the windows being shown are looked at
    // (and asked again) now.
    if (!showing_.empty()) lookAtShowing();
}

std::optional<WindowMemo> X11WindowService::memo(ElementRef element) {
    auto p = desktop_.properties(static_cast<xcb_window_t>(element.value));
    if (!p || !p->memo) return std::nullopt;
    return attributesOf(static_cast<xcb_window_t>(element.value), std::nullopt).memo;
}

std::optional<Rect> X11WindowService::hiddenMark(ElementRef element) {
    const auto w = static_cast<xcb_window_t>(element.value);
    auto p = desktop_.properties(w);
    if (!p) return std::nullopt;
    auto mark = desktop_.hiddenMarkOf(w, *p);
    if (!mark) return std::nullopt;
    return desktop_.toEngine(*mark);
}

bool X11WindowService::setMemo(ElementRef element, const std::optional<WindowMemo>& memo) {
    auto w = static_cast<xcb_window_t>(element.value);
    if (!desktop_.isClient(w)) return false;
    std::optional<StoredMemo> stored;
    if (memo) {
        auto clamp = [](std::int64_t v) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)); };
        const Rect frame = memo->frame;
        const Point origin = desktop_.toRoot(frame.origin());
        stored = StoredMemo{clamp(memo->workspace), memo->floating, clamp(memo->order), Rect{origin.x, origin.y, frame.width, frame.height}};
    }
    desktop_.writeMemo(w, stored);
    return true;
}

std::size_t X11WindowService::releaseWindows() {
    auto* c = connection_.xcb();
    xcb_grab_server(c);
    noteWindowManager();
    if (noWindowManager()) {
        const auto shown = releaseUnmanaged();
        xcb_ungrab_server(c);
        connection_.flush();
        return shown;
    }
    xcb_ungrab_server(c);
    const auto shown = bringBackHiddenWindows();
    // A window that does not read shown by then keeps its mark: whoever looks next shows it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(showPatience);
    while (!showing_.empty() && std::chrono::steady_clock::now() < deadline) awaitWindowManager(Duration(0.05));
    desktop_.clearMemos();
    connection_.flush();
    return shown;
}

void X11WindowService::observe(const xcb_generic_event_t& event) {
    const auto type = event.response_type & 0x7f;
    if (type == XCB_DESTROY_NOTIFY) {
        const auto window = reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window;
        requestedSizes_.erase(window);
        minimizedOnRequest_.erase(window);
        showing_.erase(window);
    }

    if (!pendingActivation_ || type != XCB_PROPERTY_NOTIFY) return;
    const auto& e = reinterpret_cast<const xcb_property_notify_event_t&>(event);
    if (e.window != connection_.root() || e.atom != connection_.ewmh()._NET_ACTIVE_WINDOW) return;
    // Sequence numbers wrap around; the difference tells which came first.
    if (static_cast<std::int32_t>(event.full_sequence - pendingActivation_->sequence) >= 0) pendingActivation_.reset();
}

void X11WindowService::listen(const xcb_generic_event_t& event) {
    const auto type = event.response_type & 0x7f;
    if (type == XCB_DESTROY_NOTIFY) {
        // The window manager's check window goes with it (the root keeps the property).
        if (checkWindow_ != XCB_NONE && reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window == checkWindow_)
            noteWindowManager();
        return;
    }
    if (type == XCB_CONFIGURE_NOTIFY) {
        const auto& e = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
        // Our selection on the client (resizes) and the window manager's synthetic notices
        // to it (moves) both arrive with the client as the event window.
        if (e.event != e.window) return;
        std::vector<std::function<void(ElementRef)>> callbacks;
        for (auto* o : observers_)
            if (o->watches(e.window)) callbacks.push_back(o->callback());
        for (auto& callback : callbacks)
            if (callback) callback(ElementRef{e.window});
        return;
    }
    if (type != XCB_PROPERTY_NOTIFY) return;
    const auto& e = reinterpret_cast<const xcb_property_notify_event_t&>(event);
    if (e.window != connection_.root()) {
        if (e.window == checkWindow_ && e.atom == connection_.ewmh()._NET_SUPPORTING_WM_CHECK) noteWindowManager();
        return;
    }
    const auto& atoms = connection_.ewmh();
    if (e.atom == atoms._NET_ACTIVE_WINDOW) {
        auto active = desktop_.activeWindow();
        if (active == lastActive_) return;
        lastActive_ = active;
        if (active == XCB_NONE || !desktop_.isClient(active)) return;
        auto pid = desktop_.processOf(active);
        lastFocused_[pid] = active;
        auto handlers = activated_.items;
        for (auto& [id, h] : handlers) h(pid);
    } else if (e.atom == atoms._NET_CLIENT_LIST) {
        auto now = processes();
        std::vector<pid_t> gone;
        if (knownProcesses_)
            for (auto pid : *knownProcesses_)
                if (!now.contains(pid)) gone.push_back(pid);
        knownProcesses_ = std::move(now);
        for (auto pid : gone) {
            lastFocused_.erase(pid);
            processFacts_.erase(pid);  // the number may be given to another process
            auto handlers = terminated_.items;
            for (auto& [id, h] : handlers) h(pid);
        }
    } else if (e.atom == atoms._NET_SUPPORTING_WM_CHECK) {
        noteWindowManager();
    } else if (e.atom == atoms._NET_CURRENT_DESKTOP) {
        auto current = desktop_.currentDesktop();
        if (current == lastDesktop_) return;
        lastDesktop_ = current;
        auto handlers = spaceChanged_.items;
        for (auto& [id, h] : handlers) h();
    }
}

}  // namespace mosaro::platform::x11
