// The supervision loop, reconciliation, workspace notifications and the focus.
//
// Other applications' windows are found by polling: every 0.7 s the loop asks for the
// permission until it is granted, then refreshes the registry and brings the model up to
// date, re-laying out when windows appeared or disappeared or the tileable set changed
// (a window minimized into the Dock or restored from it).
#include <fmt/format.h>

#include <algorithm>

#include "core/support/MosaroLog.hpp"
#include "engine/WindowManager.hpp"

namespace mosaro {

namespace {
constexpr platform::Duration supervisionPeriod{0.7};
}  // namespace

void WindowManager::startSupervision() {
    ++supervisionGeneration_;
    scheduleSupervisionTick();
}

void WindowManager::scheduleSupervisionTick() {
    std::weak_ptr<WindowManager*> weak = self_;
    const std::uint64_t generation = supervisionGeneration_;
    refreshTask_ = platform_.scheduler.schedule(supervisionPeriod, [weak, generation] {
        auto self = weak.lock();
        if (!self || !*self) return;
        WindowManager& engine = **self;
        if (engine.supervisionGeneration_ != generation || !engine.refreshTask_) return;
        engine.supervisionTick();
        // The tick may have stopped the engine (task cancelled) or restarted the loop.
        if (engine.supervisionGeneration_ != generation || !engine.refreshTask_) return;
        engine.scheduleSupervisionTick();
    });
}

void WindowManager::supervisionTick() {
    if (*accessibilityGranted) {
        if (!*isEnabled) return;
        const auto view = platform_.windows.holdReads();
        if (!followWindowManager()) return;
        settleReturning();
        auto delta = registry_.refresh();
        if (!delta.added.empty() || !delta.removed.empty()) {
            auto source = delta.added.empty() ? OperationSource::windowDisappeared : OperationSource::windowAppeared;
            runUnder(source, [&] { reconcile(delta.added, delta.removed); });
            return;
        }
        // Equal sets without building one: the tileable list holds no window twice.
        const auto tileable = tileableActiveWindows();
        const bool unchanged = tileable.size() == lastTiledSignature_.size() &&
                               std::all_of(tileable.begin(), tileable.end(),
                                           [&](const WindowID& id) { return lastTiledSignature_.contains(id); });
        if (!unchanged) runUnder(OperationSource::dockChanged, [&] { applyLayout(forcedSplitOverride_, true); });
        return;
    }
    if (!platform_.windows.isProcessTrusted()) return;
    MosaroLog::windows.info("Accessibility permission granted \u2014 activating without a restart.");
    accessibilityGranted.set(true);
    runUnder(OperationSource::permissionGranted, [&] { activate(); });
}

bool WindowManager::followWindowManager() {
    const auto now = platform_.windows.windowManager();
    if (now == windowManager_) return now.has_value();
    windowManager_ = now;
    // None runs: the window lists say nothing now, and every window keeps its workspace,
    // floating state and place until one runs again.
    if (!now) return false;
    // One has taken over (another, or the same started again): it has handled every window
    // anew, showing some the engine had hidden. What reads shown is no longer hidden by the
    // engine and is hidden again by a full pass; the windows it lists anew come back by
    // their memos.
    for (const auto& window : registry_.all())
        if (window->wasMinimizedByMosaro && !window->isMinimized()) window->wasMinimizedByMosaro = false;
    runUnder(OperationSource::windowAppeared, [&] {
        auto delta = registry_.refresh();
        if (!delta.added.empty() || !delta.removed.empty()) reconcile(delta.added, delta.removed);
        applyLayout(forcedSplitOverride_, false);
    });
    return false;
}

void WindowManager::reconcile(const std::vector<AXWindowRef>& added, const std::vector<WindowID>& removed) {
    for (const auto& id : removed) {
        record(WindowOperation::removed(), {id}, std::nullopt, OperationSource::windowDisappeared);
        state.modify([&](WorkspaceState& s) { s.remove(id); });
        parkedAt_.erase(id);
        returning_.erase(id);
    }
    {
        const auto tileable = tileableActiveWindows();
        dashboard_.retain(std::set<WindowID>(tileable.begin(), tileable.end()));
    }
    adopt(added, true);
    // The newest window is the last one that entered the model; a window under an `ignore`
    // rule has left the registry again and never becomes focused or newest.
    auto newest = std::find_if(added.rbegin(), added.rend(),
                               [&](const AXWindowRef& w) { return registry_.contains(w->id()); });
    if (newest != added.rend()) {
        const WindowID id = (*newest)->id();
        focus(id);
        state.modify([&](WorkspaceState& s) { s.markAsNewest(id); });
    }
    applyLayout(forcedSplitOverride_, true);
}

void WindowManager::observeWorkspaceNotifications() {
    std::weak_ptr<WindowManager*> weak = self_;
    auto follow = [weak] {
        auto self = weak.lock();
        if (!self || !*self) return;
        WindowManager& engine = **self;
        if (!*engine.isEnabled) return;
        auto window = engine.registry_.focusedWindow();
        if (!window) return;
        if (engine.focus(window->id()))
            engine.record(WindowOperation::focusFollowed(), {window->id()}, std::nullopt,
                          OperationSource::applicationActivated);
    };
    observers_.push_back(platform_.workspace.onApplicationActivated([follow](pid_t) { follow(); }));
    observers_.push_back(platform_.workspace.onApplicationTerminated([follow](pid_t) { follow(); }));
    observers_.push_back(platform_.workspace.onActiveSpaceChanged(follow));
}

std::vector<WindowID> WindowManager::tileableActiveWindows() const {
    std::vector<WindowID> result;
    const auto& list = state->activeWindows();
    result.reserve(list.size());
    for (const auto& id : list) {
        if (state->floating.contains(id)) continue;
        auto window = registry_[id];
        if (!window || countsAsMinimized(*window)) continue;
        result.push_back(id);
    }
    return result;
}

bool WindowManager::focus(const std::optional<WindowID>& window) {
    if (window == state->focused) return false;
    if (state->focused) previouslyFocused_ = state->focused;
    state.modify([&](WorkspaceState& s) { s.focus(window); });
    return true;
}

}  // namespace mosaro
