/*
 * Turns the desktop cache's monitors, the clients' struts and the window manager's work area into
 * the engine's screens, and reports when they change. The observer only marks the cached
 * _NET_WORKAREA stale, and workArea reads it again lazily. screens cuts each monitor by the strut
 * bands, keeps the result inside the work area and translates it to engine coordinates. The
 * listener filters events that could move a screen, recomputes the screens and calls the handlers
 * only when they differ from the last reported list, which is first taken when the first handler
 * subscribes.
 */
#include "platform/x11/X11DisplayService.hpp"

#include <xcb/randr.h>

#include <algorithm>

namespace mosaro::platform::x11 {

X11DisplayService::X11DisplayService(X11Desktop& desktop) : desktop_(desktop) {
    observer_ = desktop_.connection().observe([this](const xcb_generic_event_t& e) { observe(e); });
    listener_ = desktop_.connection().listen([this](const xcb_generic_event_t& e) { listen(e); });
}

void X11DisplayService::observe(const xcb_generic_event_t& event) {
    if ((event.response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return;
    const auto& e = reinterpret_cast<const xcb_property_notify_event_t&>(event);
    auto& connection = desktop_.connection();
    if (e.window == connection.root() && e.atom == connection.ewmh()._NET_WORKAREA) workAreaStale_ = true;
}

std::optional<Rect> X11DisplayService::workArea() {
    auto& connection = desktop_.connection();
    // Pumping first lets a pending PropertyNotify of the work area run observe and set the stale
    // flag before it is checked.
    connection.pump();
    if (workAreaStale_) {
        workAreaStale_ = false;
        // A failed read leaves no numbers, so count is 0 and no work area applies. The flag is
        // cleared anyway, so the next read waits for the next notice.
        workAreas_ = connection.cardinals(connection.root(), connection.ewmh()._NET_WORKAREA).value_or(std::vector<std::uint32_t>{});
    }
    // One rectangle per desktop; a window manager that writes only one means it for all. The
    // rectangle is picked on every call: the current desktop is the one the desktop cache
    // knows now (a switch heard in the middle of a read counts from the next turn on).
    const std::size_t count = workAreas_.size() / 4;
    if (count == 0) return std::nullopt;
    std::size_t desktop = desktop_.currentDesktop().value_or(0);
    // With only four numbers (count 1), desktop 2 falls back to index 0, the single rectangle
    // meant for all desktops.
    if (desktop >= count) desktop = 0;
    const auto* a = workAreas_.data() + 4 * desktop;
    // x and y are signed in practice (monitors left of or above the primary).
    const Rect area{double(static_cast<std::int32_t>(a[0])), double(static_cast<std::int32_t>(a[1])), double(a[2]), double(a[3])};
    if (area.width > 0 && area.height > 0) return area;
    return std::nullopt;
}

Rect X11DisplayService::withinWorkArea(const Rect& visible, const std::optional<Rect>& workArea) {
    if (!workArea) return visible;
    auto common = visible.intersection(*workArea);
    if (common.isNull() || common.width <= 0 || common.height <= 0) return visible;
    return common;
}

// Subscriptions that outlive the service see false through their weak pointer and leave handlers_
// alone.
X11DisplayService::~X11DisplayService() { *alive_ = false; }

std::vector<std::array<std::uint32_t, 12>> X11DisplayService::struts() {
    std::vector<std::array<std::uint32_t, 12>> result;
    // clients() refreshes the list and its properties, so the struts come from the current
    // clients.
    for (auto w : desktop_.clients())
        if (auto p = desktop_.properties(w); p && p->strut) result.push_back(*p->strut);
    return result;
}

// Example: a left strut of 30 spanning y 0 to 1079 (ends inclusive, hence the +1) gives the band
// {0, 0, 30, 1080}. A monitor at x 0 gets left = 30; a monitor at x 1920 does not meet the band
// and keeps its edge.
Rect X11DisplayService::visibleArea(const Rect& monitor, const std::vector<std::array<std::uint32_t, 12>>& struts, Size root) {
    double left = monitor.minX(), right = monitor.maxX(), top = monitor.minY(), bottom = monitor.maxY();
    for (const auto& s : struts) {
        // The reserved band along each edge of the root window, over the span the strut names.
        const Rect bands[4] = {
            Rect{0, double(s[4]), double(s[0]), double(s[5]) - double(s[4]) + 1},
            Rect{root.width - double(s[1]), double(s[6]), double(s[1]), double(s[7]) - double(s[6]) + 1},
            Rect{double(s[8]), 0, double(s[9]) - double(s[8]) + 1, double(s[2])},
            Rect{double(s[10]), root.height - double(s[3]), double(s[11]) - double(s[10]) + 1, double(s[3])},
        };
        for (int edge = 0; edge < 4; ++edge) {
            const Rect& band = bands[edge];
            // An edge with zero thickness, or a span whose end lies before its start, reserves
            // nothing.
            if (band.width <= 0 || band.height <= 0) continue;
            auto common = band.intersection(monitor);
            if (common.isNull() || common.width <= 0 || common.height <= 0) continue;
            switch (edge) {
            case 0: left = std::max(left, common.maxX()); break;
            case 1: right = std::min(right, common.minX()); break;
            case 2: top = std::max(top, common.maxY()); break;
            case 3: bottom = std::min(bottom, common.minY()); break;
            }
        }
    }
    if (right <= left || bottom <= top) return monitor;  // struts that leave nothing are ignored
    return Rect{left, top, right - left, bottom - top};
}

std::vector<Screen> X11DisplayService::screens() {
    // A copy, because the later calls (struts, workArea) may refresh the cache behind the returned
    // reference.
    const auto monitors = desktop_.monitors();
    const auto reserved = struts();
    const auto root = desktop_.rootSize();
    const auto area = workArea();
    std::vector<Screen> result;
    for (const auto& m : monitors) {
        Screen s;
        s.frame = desktop_.toEngine(m.frame);
        s.visibleFrame = desktop_.toEngine(withinWorkArea(visibleArea(m.frame, reserved, root), area));
        s.name = m.name;
        s.displayNumber = m.output;
        s.serialNumber = m.serialNumber;
        s.backingScale = 1;
        result.push_back(std::move(s));
    }
    return result;
}

// The monitor that holds the largest part of the active window's outer frame. A strict comparison
// keeps the earlier monitor on a tie, and the primary comes first. If no monitor overlaps the
// frame by a positive area, the result is none.
std::optional<std::size_t> X11DisplayService::mainScreenIndex() {
    auto active = desktop_.activeWindow();
    if (active == XCB_NONE) return std::nullopt;
    auto frame = desktop_.outerFrame(active);
    if (!frame) return std::nullopt;
    const auto& monitors = desktop_.monitors();
    std::optional<std::size_t> best;
    double bestArea = 0;
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        auto common = frame->intersection(monitors[i].frame);
        if (common.isNull()) continue;
        double area = common.width * common.height;
        if (area > bestArea) {
            bestArea = area;
            best = i;
        }
    }
    return best;
}

Subscription X11DisplayService::observeScreenChanges(std::function<void()> onChange) {
    // The baseline is taken only for the first handler; later subscribers share it, so their first
    // report is a real change.
    if (handlers_.empty()) lastReported_ = screens();
    auto id = next_++;
    handlers_.emplace(id, std::move(onChange));
    std::weak_ptr<bool> alive = alive_;
    return Subscription([this, alive, id] {
        if (auto a = alive.lock(); a && *a) handlers_.erase(id);
    });
}

void X11DisplayService::listen(const xcb_generic_event_t& event) {
    // Without handlers nothing is compared, so screens are not computed for every event.
    if (handlers_.empty()) return;
    auto& connection = desktop_.connection();
    const auto type = event.response_type & 0x7f;
    bool candidate = false;
    if (auto base = connection.randrEventBase();
        base && (type == *base + XCB_RANDR_SCREEN_CHANGE_NOTIFY || type == *base + XCB_RANDR_NOTIFY)) {
        candidate = true;
    } else if (type == XCB_CONFIGURE_NOTIFY) {
        // A ConfigureNotify of the root means the root window was resized.
        candidate = reinterpret_cast<const xcb_configure_notify_event_t&>(event).window == connection.root();
    } else if (type == XCB_PROPERTY_NOTIFY) {
        const auto& e = reinterpret_cast<const xcb_property_notify_event_t&>(event);
        const auto& a = connection.ewmh();
        // Struts may change on any client window, so only the client list and the current desktop
        // are restricted to the root.
        candidate = e.atom == a._NET_WORKAREA || e.atom == a._NET_WM_STRUT || e.atom == a._NET_WM_STRUT_PARTIAL ||
                    (e.window == connection.root() && (e.atom == a._NET_CLIENT_LIST || e.atom == a._NET_CURRENT_DESKTOP));
    }
    if (!candidate) return;
    // Only a real change is reported (a new client list rarely moves a strut).
    auto now = screens();
    if (now == lastReported_) return;
    lastReported_ = std::move(now);
    // Iterating a copy lets a handler subscribe or unsubscribe during the call without
    // invalidating the loop.
    auto handlers = handlers_;
    for (auto& [id, h] : handlers) h();
}

}  // namespace mosaro::platform::x11
