/*
 * Builds the two diagnostic lists. The window inventory joins the engine's registry, its workspace
 * state and one batched attribute read into one entry per window. The unmanaged list walks the
 * running regular applications and gives each one without a managed window a reason. It runs the
 * cheap checks (own process, ignore list, ignore rules, managed names) before any window-service
 * call, and it bounds the probing with the two deadlines of ProbeBudget on the platform clock.
 * Both lists are stable-sorted, so equal keys keep their source order.
 */
#include "diagnostics/ApplicationInventory.hpp"

#include <algorithm>
#include <set>
#include <span>

#include "core/layout/LayoutKind.hpp"
#include "core/support/Text.hpp"
#include "engine/WindowManager.hpp"

namespace mosaro {

// Each kind maps to a fixed text; only windowsNotTileable adds the manageability explanation of
// its stored rejection.
std::string UnmanagedApplication::Reason::text() const {
    switch (kind_) {
        case Kind::windowsNotTileable:
            // The windowsNotTileable factory always stores a rejection, so the fallback inside
            // value_or only satisfies the optional.
            return "Fenster nicht kachelbar: " +
                   WindowManageability::explanation(rejection_.value_or(WindowManageability::Rejection::notAWindow));
        case Kind::ignoredByConfiguration: return "steht in ignore_apps";
        case Kind::ignoredByRule: return "windowrule = ignore";
        case Kind::mosaroItself: return "Mosaro selbst";
        case Kind::noWindows: return "kein Fenster geöffnet";
        case Kind::notAnswering: return "antwortet nicht rechtzeitig";
        case Kind::notProbed: return "nicht geprüft (Zeitlimit der Aufnahme erreicht)";
    }
    // Every enumerator returns inside the switch, so only a kind_ outside the enumerators reaches
    // this line; it repeats the noWindows text.
    return "kein Fenster geöffnet";
}

std::ostream& operator<<(std::ostream& os, const UnmanagedApplication& a) {
    return os << "UnmanagedApplication(" << a.id << ", " << a.name << ", " << a.reason.text() << ")";
}

// Areas are indexed from 0, and the screen number is the index plus one. The master is the front
// of the tiled list, and only when the configured layout has a master slot.
std::vector<WindowInventoryEntry> ApplicationInventory::windowInventory(WindowManager& engine) {
    const std::vector<Rect> areas = engine.displayLayout().usableAreas();
    const WorkspaceState& state = engine.state.get();
    const std::vector<WindowID> tiledList = state.tiledActiveWindows();
    const std::set<WindowID> tiled(tiledList.begin(), tiledList.end());
    // Only the default layout decides, as in the report's master row.
    std::optional<WindowID> master;
    if (hasMasterSlot(engine.config->general.layout) && !tiledList.empty()) master = tiledList.front();

    const std::vector<AXWindowRef> windows = engine.registry().all();
    std::vector<platform::ElementRef> elements;
    elements.reserve(windows.size());
    // Elements keep registry order, so attributes[i] belongs to windows[i].
    for (const auto& w : windows) elements.push_back(w->element());
    // One batch: a backend answers it with pipelined requests instead of four round trips
    // per window.
    const std::vector<platform::WindowAttributes> attributes =
        engine.platform().windows.attributes(std::span<const platform::ElementRef>(elements));

    std::vector<WindowInventoryEntry> entries;
    entries.reserve(windows.size());
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const AXWindow& window = *windows[i];
        // A batch shorter than the registry leaves later windows with an empty attribute set:
        // empty title, zero frame, not minimized.
        const platform::WindowAttributes read = i < attributes.size() ? attributes[i] : platform::WindowAttributes{};
        WindowInventoryEntry entry;
        entry.id = window.id();
        entry.application = window.applicationName();
        entry.title = read.title.value_or("");
        entry.frame = Rect::make(read.position.value_or(Point{0, 0}), read.size.value_or(Size{0, 0}));
        entry.isMinimized = read.isMinimized.value_or(false);
        // A window the desktop hid itself when it was sent beyond the screens (under X11 every
        // hidden window) is minimized in truth: it answers the spot it was sent to, but it
        // waits where it was last shown.
        if (window.isParkedByPlatform()) {
            entry.isMinimized = true;
            if (window.restoreFrame) entry.frame = *window.restoreFrame;
        }
        // The first area that meets the frame wins, and no match leaves displayNumber empty.
        // Example: a frame meeting areas at indices 1 and 2 gets number 2.
        for (std::size_t a = 0; a < areas.size(); ++a) {
            if (areas[a].intersects(entry.frame)) {
                entry.displayNumber = static_cast<std::int64_t>(a) + 1;
                break;
            }
        }
        entry.workspace = state.workspace(entry.id);
        entry.isTiled = tiled.contains(entry.id);
        entry.isFloating = state.floating.contains(entry.id);
        // An empty master optional compares unequal to every id, so no entry is marked master
        // then.
        entry.isMaster = master == entry.id;
        entry.isFocused = state.focused == entry.id;
        entry.isNewest = state.newestWindow == entry.id;
        entry.processIdentifier = window.processIdentifier();
        entries.push_back(std::move(entry));
    }
    // Sorts by application, then title; a stable sort keeps registry order for equal pairs.
    std::stable_sort(entries.begin(), entries.end(), [](const WindowInventoryEntry& a, const WindowInventoryEntry& b) {
        if (a.application != b.application) return a.application < b.application;
        return a.title < b.title;
    });
    return entries;
}

namespace {

using Rejection = WindowManageability::Rejection;
using Reason = UnmanagedApplication::Reason;

// The first window of the application that cannot be tiled decides; a window without the
// window role decides only when no window has another rejection. A window list that cannot
// be read counts as no windows, one that timed out as not answering; running out of time
// before the windows are decided is not answering either.
Reason probe(platform::WindowService& service, const platform::Clock& clock, pid_t pid,
             platform::MonotonicTime deadline) {
    auto elements = service.windows(pid);
    if (!elements) {
        return elements.error() == platform::WindowReadError::timedOut ? Reason::notAnswering() : Reason::noWindows();
    }
    std::optional<Rejection> remembered;
    for (platform::ElementRef element : *elements) {
        // The deadline is checked before each attribute read, so a read that has started is waited
        // for, and a slow window list counts as not answering.
        if (clock.now() >= deadline) return Reason::notAnswering();
        const auto rejection = WindowManageability::rejection(AXWindow::traits(service.attributes(element)));
        if (!rejection) continue;
        // notAWindow is only remembered, so any later, different rejection wins. Example: windows
        // [notAWindow, tileable, other] yield the other rejection.
        if (*rejection == Rejection::notAWindow) {
            remembered = rejection;
            continue;
        }
        return Reason::windowsNotTileable(*rejection);
    }
    // An empty list or an all-tileable list gives noWindows.
    return remembered ? Reason::windowsNotTileable(*remembered) : Reason::noWindows();
}

}  // namespace

// The checks run in a fixed order. An ignored application is reported with its ignore reason even
// when it has managed windows. Only applications that are not ignored and not managed are probed.
std::vector<UnmanagedApplication> ApplicationInventory::unmanagedApplications(WindowManager& engine, ProbeBudget budget) {
    const MosaroConfig& config = engine.config.get();
    const std::set<std::string> ignored(config.general.ignoredApps.begin(), config.general.ignoredApps.end());
    std::vector<std::string> patterns;
    for (const auto& rule : config.rules) {
        // An empty pattern names no application (as in the engine's own rule matching).
        if (rule.action == MosaroConfig::WindowRule::Action::ignore && !rule.appPattern.empty())
            patterns.push_back(text::lowercased(rule.appPattern));
    }
    std::set<std::string> managed;
    // Managed applications are matched by exact name against the names kept in the registry's
    // window handles.
    for (const auto& w : engine.registry().all()) managed.insert(w->applicationName());

    platform::WindowService& service = engine.platform().windows;
    const platform::Clock& clock = engine.platform().clock;
    const pid_t own = service.ownProcessIdentifier();
    const platform::MonotonicTime end = clock.now() + budget.total;

    std::vector<UnmanagedApplication> result;
    for (const platform::RunningApplication& app : service.runningApplications()) {
        // Non-regular and nameless applications are skipped entirely and do not appear in the
        // result.
        if (app.activationPolicy != platform::ActivationPolicy::regular || !app.name) continue;
        const std::string& name = *app.name;
        std::optional<Reason> reason;
        if (app.processIdentifier == own) {
            reason = Reason::mosaroItself();
        } else if (ignored.contains(name)) {
            reason = Reason::ignoredByConfiguration();
        } else if (const std::string lower = text::lowercased(name);
                   std::any_of(patterns.begin(), patterns.end(),
                               [&](const std::string& p) { return lower.find(p) != std::string::npos; })) {
            reason = Reason::ignoredByRule();
        } else if (managed.contains(name)) {
            continue;
        } else if (const platform::MonotonicTime now = clock.now(); now >= end) {
            reason = Reason::notProbed();
        } else {
            // The per-application deadline is capped by the total end. Example: 0.5 s per
            // application but only 0.2 s left gives now + 0.2 s.
            reason = probe(service, clock, app.processIdentifier, std::min(end, now + budget.perApplication));
        }
        // Every branch that does not continue sets reason, so the dereference always has a value.
        result.push_back(UnmanagedApplication{app.processIdentifier, name, *reason});
    }
    std::stable_sort(result.begin(), result.end(),
                     [](const UnmanagedApplication& a, const UnmanagedApplication& b) { return a.name < b.name; });
    return result;
}

}  // namespace mosaro
