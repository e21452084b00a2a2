// Operations of the engine that later work fills in. Each keeps the engine consistent
// (nothing is left half done) while doing the least.
#include "engine/WindowManager.hpp"

namespace mosaro {

// adoption
void WindowManager::adopt(const std::vector<AXWindowRef>& windows, bool) {
    // Works on a copy of the model and stores it with one set, so the model changes once for the
    // whole batch.
    auto copy = *state;
    // Each window goes to the back with no workspace given; adopt's bool parameter is not read.
    for (const auto& w : windows) copy.insert(w->id(), std::nullopt, false, WorkspaceState::InsertPosition::back);
    state.set(std::move(copy));
}
// Every new window is placed at the back.
WorkspaceState::InsertPosition WindowManager::newWindowPosition() const { return WorkspaceState::InsertPosition::back; }
// Reports false for every window.
bool WindowManager::applicationHasManagedWindow(const AXWindow&) const { return false; }
void WindowManager::recordAdoption(const AXWindow&, const std::optional<MosaroConfig::WindowRule>&) {}
void WindowManager::center(const AXWindow&) {}

// supervision
void WindowManager::startSupervision() {}
void WindowManager::scheduleSupervisionTick() {}
void WindowManager::supervisionTick() {}
// Removes first and then adopts, so an identifier in both lists ends up adopted; the removal and
// the adoption are stored as two separate sets.
void WindowManager::reconcile(const std::vector<AXWindowRef>& added, const std::vector<WindowID>& removed) {
    auto copy = *state;
    for (const auto& id : removed) copy.remove(id);
    state.set(std::move(copy));
    adopt(added, true);
}
void WindowManager::observeWorkspaceNotifications() {}
// The tileable list here is the model's own tiled active list, with no check against the registry.
std::vector<WindowID> WindowManager::tileableActiveWindows() const { return state->tiledActiveWindows(); }
bool WindowManager::focus(const std::optional<WindowID>& window) {
    auto copy = *state;
    copy.focus(window);
    // Returns whatever state.set reports for the changed copy.
    return state.set(std::move(copy));
}

// layout
void WindowManager::applyLayout(std::optional<Axis>, bool) {}
// Searches the given list linearly for the focused window. No focus, or a focus outside the list,
// gives nullopt; for example, within {w3, w7} with w7 focused gives 1.
std::optional<std::int64_t> WindowManager::focusedIndex(const std::vector<WindowID>& within) const {
    if (!state->focused) return std::nullopt;
    for (std::size_t i = 0; i < within.size(); ++i)
        if (within[i] == *state->focused) return static_cast<std::int64_t>(i);
    return std::nullopt;
}

// parking
void WindowManager::park(const std::set<WindowID>&) {}
void WindowManager::restoreAllWindows() {}

// commands and movement
void WindowManager::execute(const Command&) {}
void WindowManager::place(const WindowID&, const AXWindow&, const Rect&, const Rect&) {}
void WindowManager::moveFocusedWindowToEdge(Direction) {}
// Focus movement starts from the focused window itself, or from nullopt when nothing has focus.
std::optional<WindowID> WindowManager::focusOrigin() const { return state->focused; }
// Returns a copy of the frames the layout wrote; the argument is not read.
std::map<WindowID, Rect> WindowManager::navigationFrames(const std::optional<WindowID>&) const { return currentFrames_; }

// keys
void WindowManager::startEventTap() {}
bool WindowManager::handleKey(KeyModifiers, std::uint16_t) { return false; }
void WindowManager::handleModifiers(KeyModifiers) {}
void WindowManager::updateKeyInterest() {}
void WindowManager::saveBinding(const ResolvedBinding&, KeyModifiers, std::uint16_t) {}
void WindowManager::resetBinding(const ResolvedBinding&) {}
void WindowManager::setCapturingShortcut(bool capturing) { isCapturingShortcut.set(capturing); }

// configuration
void WindowManager::loadConfiguration(bool) {}
void WindowManager::reload(OperationSource) {}
void WindowManager::setSetting(const std::string&, const std::string&, const std::string&) {}
void WindowManager::rewriteSetting(const std::string&, const std::string&, const std::string&) {}
void WindowManager::setDisplayLayout(std::optional<LayoutKind>, const std::string&, OperationSource) {}

// status and history
void WindowManager::publishStatus() {}
void WindowManager::flushStatus() {}
// Empties the history log in a single modify.
void WindowManager::clearHistory() { history.modify([](WindowOperationLog& log) { log.removeAll(); }); }
void WindowManager::record(const WindowOperation& operation, const std::vector<WindowID>& windows,
                           std::optional<std::string> detail, std::optional<OperationSource> source) {
    // The source is the argument, else activeSource_, else startup.
    auto chosen = source ? *source : activeSource_.value_or(OperationSource::startup);
    std::vector<WindowOperationRecord::WindowReference> references;
    for (const auto& id : windows) {
        // Registered windows contribute their application name and title as of this call; any
        // other identifier gets "?" and an empty title.
        if (auto w = registry_[id]) references.push_back({id, w->applicationName(), w->title()});
        else references.push_back({id, "?", ""});
    }
    auto date = platform_.clock.wallNow();
    // The wall time is read before the modify, so the stored date is the moment of the call.
    history.modify([&](WindowOperationLog& log) { log.append(operation, chosen, references, detail, date); });
}

// decorations and overlays
void WindowManager::showFocusRing(const WindowID&) {}
void WindowManager::toggleNewestMarker() {}
void WindowManager::refreshNewestMarker() {}
void WindowManager::updateMasterBadges(const std::vector<BadgeTarget>&) {}
void WindowManager::watchDecoratedWindows() {}
void WindowManager::repositionDecorations() {}
bool WindowManager::handleOverlayKey(KeyModifiers, std::uint16_t) { return false; }
void WindowManager::presentMasterMenu(const WindowID&) {}
void WindowManager::presentActionOverlayForFocusedWindow() {}
void WindowManager::presentDashboard() {}
void WindowManager::applyDashboardOrder(const std::vector<WindowID>&) {}
void WindowManager::startMinimizeButtonWatcher() {}
void WindowManager::startMasterBadgeInteraction() {}

}  // namespace mosaro
