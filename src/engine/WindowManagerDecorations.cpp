// Rings, badges, frame watching, the minimize-button watcher and the overlay drivers.
#include <fmt/format.h>
#include <fmt/ostream.h>

#include <algorithm>

#include "core/support/MosaroLog.hpp"
#include "engine/WindowManager.hpp"
#include "engine/overlays/OverlayColour.hpp"

namespace mosaro {

// Colours are read afresh each time a decoration is drawn, so an edited configuration shows
// at the next drawing.
platform::Colour WindowManager::activeDecorationColour() const {
    // A colour string that `fromHexString` cannot read falls back to the system accent colour.
    if (auto c = OverlayColour::fromHexString(config->decoration.activeBorderColor)) return *c;
    return platform_.panels.systemColour(platform::SystemColour::accent);
}

// A colour string that cannot be read falls back to the system green.
platform::Colour WindowManager::newestDecorationColour() const {
    if (auto c = OverlayColour::fromHexString(config->decoration.newestBorderColor)) return *c;
    return platform_.panels.systemColour(platform::SystemColour::green);
}

// ------------------------------------------------------------------------------ focus ring
void WindowManager::showFocusRing(const WindowID& around) {
    if (!config->decoration.showFocusRing) {
        MosaroLog::layout.info("focus ring skipped: show_focus_ring = false");
        return;
    }
    Rect frame;
    // The laid-out frame is preferred over what the window reports, because a tiled window may not
    // yet have reached its new frame.
    if (auto it = currentFrames_.find(around); it != currentFrames_.end()) {
        frame = it->second;
    } else if (auto window = registry_[around]) {
        frame = window->frameOrZero();
    } else {
        MosaroLog::layout.info("focus ring skipped: no frame for " + around.rawValue);
        return;
    }
    MosaroLog::layout.info(fmt::format("focus ring at {}", fmt::streamed(frame)));
    // The flag is set before drawing, because `handleModifiers` compares the held state with it
    // and would otherwise show the ring again on the next modifier change.
    isFocusRingVisible_ = true;
    focusRing_.show(frame, activeDecorationColour(), config->general.borderSize, config->decoration.rounding);
    // Only one check chain runs at a time: while a check is pending no second one is scheduled,
    // and each check schedules the next itself.
    if (!focusRingCheck_) scheduleFocusRingCheck();
}

void WindowManager::hideFocusRing() {
    // The pending check is dropped before the ring goes, so no check chain outlives a hidden ring.
    focusRingCheck_.reset();
    focusRing_.orderOut();
    isFocusRingVisible_ = false;
}

// The ring goes when the modifier is let go, which the tap is told of; but no release comes
// when none was pressed (a ring shown for a URL or an MCP command), and a release can go
// unseen (keys sent by remapping or macro tools). So while the ring is up, the keyboard is
// asked now and then whether the modifier is still held.
void WindowManager::scheduleFocusRingCheck() {
    // The timer holds a weak pointer, so a check that fires after the engine is gone returns
    // without acting.
    std::weak_ptr<WindowManager*> weak = self_;
    focusRingCheck_ = platform_.scheduler.schedule(platform::Duration(focusRingCheckInterval), [weak] {
        auto self = weak.lock();
        if (!self || !*self) return;
        WindowManager& engine = **self;
        // The handle is cleared first, so a later `showFocusRing` can start a new chain and a
        // rescheduling below installs a fresh handle.
        engine.focusRingCheck_.reset();
        if (!engine.isFocusRingVisible_) return;
        // A keyboard that cannot be asked leaves the tap's word.
        const auto flags = engine.platform_.keyboard.heldModifierFlags();
        // When the keyboard gives flags, they decide; otherwise the last value the tap set in
        // `isModifierHeld` is used.
        const bool held = flags ? EventTapMonitor::modifiers(*flags).contains(engine.config->input.modKey) : *engine.isModifierHeld;
        // While the modifier is held the check runs again after another interval; the chain ends
        // only when the modifier is found released or the ring is already hidden.
        if (held) {
            engine.scheduleFocusRingCheck();
            return;
        }
        MosaroLog::layout.info("focus ring hidden: the modifier is not held");
        // `isModifierHeld` is cleared as well, so the tap's stale state agrees with the keyboard.
        engine.isModifierHeld.set(false);
        engine.hideFocusRing();
    });
}

// ------------------------------------------------------------------------------ newest-window ring
void WindowManager::toggleNewestMarker() {
    if (isNewestMarkerVisible_) {
        isNewestMarkerVisible_ = false;
        newestRing_.orderOut();
        // The watched set is rebuilt so the frame watcher stops following the newest window,
        // unless it also carries a badge.
        watchDecoratedWindows();
        MosaroLog::layout.info("newest marker off");
        return;
    }
    // The marker turns on only when some window has been recorded as newest; otherwise the flag
    // stays off.
    if (auto newest = state->newestWindow) {
        isNewestMarkerVisible_ = true;
        auto window = registry_[*newest];
        MosaroLog::layout.info("newest marker on: " + (window ? window->applicationName() : newest->rawValue));
        refreshNewestMarker();
        watchDecoratedWindows();
        return;
    }
    MosaroLog::layout.info("newest marker: no window has opened yet \u2014 nothing to mark");
}

void WindowManager::refreshNewestMarker() {
    // Called after every layout pass; does nothing while the marker is off.
    if (!isNewestMarkerVisible_) return;
    auto newest = state->newestWindow;
    if (!newest) {
        // A newest window that is no longer known turns the marker off entirely, unlike the
        // missing-frame case below.
        isNewestMarkerVisible_ = false;
        newestRing_.orderOut();
        MosaroLog::layout.info("newest marker cleared: the marked window is gone");
        return;
    }
    Rect frame;
    if (auto it = currentFrames_.find(*newest); it != currentFrames_.end()) {
        frame = it->second;
    } else if (auto window = registry_[*newest]) {
        // Floating windows and those of other workspaces have no laid-out frame.
        frame = window->frameOrZero();
    } else {
        // The marker stays on: the ring returns at the next refresh that finds a frame.
        newestRing_.orderOut();
        MosaroLog::layout.info("newest marker hidden: no frame for " + newest->rawValue);
        return;
    }
    newestRing_.show(frame, newestDecorationColour(), config->general.borderSize, config->decoration.rounding);
}

// ------------------------------------------------------------------------------ master badges
void WindowManager::updateMasterBadges(const std::vector<BadgeTarget>& targets) {
    // `badgedWindows_` follows the targets only while badges are shown; it is emptied otherwise,
    // so `watchDecoratedWindows` and `repositionDecorations` follow no hidden badge.
    badgedWindows_.clear();
    for (const auto& t : targets) badgedWindows_.push_back(t.id);
    if (!targets.empty() && config->decoration.showMasterBadge) {
        masterBadges_.update(targets, activeDecorationColour(), config->decoration.interactiveMasterBadge);
        return;
    }
    badgedWindows_.clear();
    masterBadges_.hideAll();
}

void WindowManager::startMasterBadgeInteraction() {
    std::weak_ptr<WindowManager*> weak = self_;
    // Gestures and the menu's closing come back through these callbacks, which hold only a weak
    // pointer to the engine.
    masterBadges_.onGesture = [weak](const WindowID& window, const MasterBadgeGesture& gesture) {
        auto self = weak.lock();
        if (!self || !*self) return;
        auto& engine = **self;
        // A gesture while tiling is off is dropped without a word.
        if (!*engine.isEnabled) return;
        engine.runUnder(OperationSource::masterBadge, [&] { engine.runBadgeGesture(gesture, window); });
    };
    masterMenu_.onClose = [weak] {
        auto self = weak.lock();
        if (!self || !*self) return;
        auto& engine = **self;
        // When the menu closes, the watcher is handed the action overlay's current frame again.
        engine.minimizeButtonWatcher_.overlayFrameInAX = engine.actionOverlay_.frameInAX();
    };
}

void WindowManager::runBadgeGesture(const MasterBadgeGesture& gesture, const WindowID& window) {
    // An open master menu is closed first, so a gesture never acts with a stale menu left on
    // screen.
    if (masterMenu_.isVisible()) masterMenu_.hide();
    auto layout = layoutKind(window);
    auto tiledCount = static_cast<std::int64_t>(tileableActiveWindows().size());
    // The outcome depends on the gesture, the layout of the window's display and how many windows
    // are tiled.
    auto outcome = MasterBadgeInteraction::outcome(gesture, layout, tiledCount);
    MosaroLog::windows.info(fmt::format("master badge: {} on {}             \u2192 {}", fmt::streamed(gesture), window.rawValue,
                                        fmt::streamed(outcome)));
    switch (outcome.kind) {
    case MasterBadgeOutcome::Kind::promoteLastFocused: promotePreviouslyFocusedWindow(); break;
    case MasterBadgeOutcome::Kind::openMenu: presentMasterMenu(window); break;
    case MasterBadgeOutcome::Kind::openDashboard: presentDashboard(); break;
    case MasterBadgeOutcome::Kind::command: perform(outcome.command, OperationSource::masterBadge); break;
    case MasterBadgeOutcome::Kind::none: break;
    }
}

void WindowManager::promotePreviouslyFocusedWindow() {
    auto candidate = previouslyFocused_;
    auto tiled = tileableActiveWindows();
    // For tiled windows [A, B, C]: a previous focus of B is swapped into the master slot, while A
    // (already master), a closed window or no previous focus does nothing.
    if (!candidate || std::find(tiled.begin(), tiled.end(), *candidate) == tiled.end() || tiled.front() == *candidate) {
        MosaroLog::dispatch.info("master badge: no previous window to promote");
        return;
    }
    auto changed = *state;
    // A swap the state refuses leaves everything unchanged and records nothing.
    if (!changed.swapWithMaster(*candidate)) return;
    state.set(std::move(changed));
    record(WindowOperation::promoted(), {*candidate}, std::string("zuvor fokussiertes Fenster"));
    // The promoted window is focused and raised before the layout pass, so the pass sees it as
    // focused.
    focus(*candidate);
    if (auto w = registry_[*candidate]) w->raiseAndActivate();
    applyLayout(forcedSplitOverride_, false);
}

// ------------------------------------------------------------------------------ following windows
void WindowManager::watchDecoratedWindows() {
    auto ids = badgedWindows_;
    // The newest window is added only when its marker is on and it is not already in the list, so
    // no window is watched twice.
    if (isNewestMarkerVisible_ && state->newestWindow &&
        std::find(ids.begin(), ids.end(), *state->newestWindow) == ids.end())
        ids.push_back(*state->newestWindow);
    std::vector<AXWindowRef> windows;
    for (const auto& id : ids)
        if (auto w = registry_[id]) windows.push_back(std::move(w));
    // With nothing left to follow, the watcher is stopped rather than left watching an empty list.
    if (windows.empty()) {
        frameWatcher_.stop();
        return;
    }
    std::weak_ptr<WindowManager*> weak = self_;
    frameWatcher_.watch(windows, [weak] {
        auto self = weak.lock();
        if (!self || !*self) return;
        // While tiling is off the decorations stay hidden, however the windows move.
        if (*(*self)->isEnabled) (*self)->repositionDecorations();
    });
}

void WindowManager::repositionDecorations() {
    const auto& decoration = config->decoration;
    if (decoration.showMasterBadge && !badgedWindows_.empty()) {
        // The frames come from the windows themselves, so a badge travels with a dragged window.
        std::vector<BadgeTarget> targets;
        for (const auto& id : badgedWindows_) {
            auto w = registry_[id];
            if (!w) continue;
            auto frame = w->frameOrZero();
            // A window whose frame has no positive width is left out of this update.
            if (frame.width > 0) targets.push_back({id, frame, decoration.masterBadgeText});
        }
        masterBadges_.update(targets, activeDecorationColour(), decoration.interactiveMasterBadge);
    }
    if (isNewestMarkerVisible_ && state->newestWindow) {
        if (auto w = registry_[*state->newestWindow]) {
            auto frame = w->frameOrZero();
            // The newest ring moves only when a window with a frame of positive width is found;
            // otherwise it stays where it was.
            if (frame.width > 0)
                newestRing_.show(frame, newestDecorationColour(), config->general.borderSize, decoration.rounding);
        }
    }
}

// ------------------------------------------------------------------------------ minimize button
void WindowManager::startMinimizeButtonWatcher() {
    std::weak_ptr<WindowManager*> weak = self_;
    // Yields null once the engine is gone, so each callback below checks before acting.
    auto engineOf = [weak]() -> WindowManager* {
        auto self = weak.lock();
        return self ? *self : nullptr;
    };
    minimizeButtonWatcher_.onEnter = [engineOf](const Rect& buttonFrame, platform::ElementRef, platform::ElementRef window) {
        auto* engine = engineOf();
        // The action overlay appears over the minimize button only while tiling is on.
        if (engine && *engine->isEnabled) engine->presentActionOverlay(buttonFrame, window);
    };
    minimizeButtonWatcher_.onExit = [engineOf] {
        auto* engine = engineOf();
        if (!engine) return;
        engine->actionOverlay_.hide();
        // Leaving the button hides the overlay and clears the watcher's record of the overlay's
        // frame.
        engine->minimizeButtonWatcher_.overlayFrameInAX.reset();
    };
    minimizeButtonWatcher_.onTick = [engineOf] {
        auto* engine = engineOf();
        if (!engine) return;
        // On each tick the overlay is kept above any system popover, and the watcher gets the
        // overlay's current frame.
        engine->actionOverlay_.coverSystemPopoverIfNeeded();
        engine->minimizeButtonWatcher_.overlayFrameInAX = engine->actionOverlay_.frameInAX();
    };
    // The watcher starts only after all three callbacks are set, so no event finds them empty.
    minimizeButtonWatcher_.start();
}


}  // namespace mosaro
