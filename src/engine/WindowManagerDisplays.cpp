// Displays: the connected screens, the debounced relayout after a screen change, and which
// layout applies on which display.
#include <fmt/format.h>
#include <fmt/ostream.h>

#include "core/display/LayoutChangeTarget.hpp"
#include "core/layout/DisplayAssignment.hpp"
#include "core/layout/FrameFitting.hpp"
#include "core/support/MosaroLog.hpp"
#include "engine/WindowManager.hpp"

namespace mosaro {

// Logs and publishes the display list only when it differs from the one already held, so observers
// of `displays` hear of real changes only.
void WindowManager::refreshDisplays() {
    auto list = displayLayout_.connectedDisplays();
    if (list == *displays) return;
    std::string text;
    for (const auto& d : list) {
        if (!text.empty()) text += ", ";
        text += fmt::format("{}={}", d.index, d.key);
    }
    MosaroLog::layout.info("displays: " + text);
    displays.set(std::move(list));
}

void WindowManager::observeScreenChanges() {
    // Only one screen observer is ever installed, however often this is called.
    if (screenObserver_) return;
    std::weak_ptr<WindowManager*> weak = self_;
    screenObserver_ = platform_.displays.observeScreenChanges([weak] {
        if (auto self = weak.lock(); self && *self) (*self)->scheduleDisplayRelayout();
    });
}

void WindowManager::scheduleDisplayRelayout() {
    // The pending relayout is dropped before a new one is scheduled, which gives the debounce: a
    // burst of screen changes closer together than 0.6 seconds leads to a single relayout.
    displayChangeTask_.reset();
    std::weak_ptr<WindowManager*> weak = self_;
    displayChangeTask_ = platform_.scheduler.schedule(platform::Duration(0.6), [weak] {
        auto self = weak.lock();
        if (!self || !*self) return;
        WindowManager& engine = **self;
        engine.refreshDisplays();
        MosaroLog::layout.info(fmt::format("screen parameters changed \u2014 {} display(s), relayout", engine.displays->size()));
        engine.runUnder(OperationSource::displaysChanged, [&] {
            engine.hideTransientOverlays();
            // Floating windows are pulled back onto a screen before the tiling pass, and their new
            // frames are kept for the status below.
            const auto moved = engine.bringFloatingWindowsOnScreen();
            engine.applyLayout(engine.forcedSplitOverride_, false);
            // The pass keeps only the frames it laid out: the moved windows' frames are
            // set again, so that the status tells where they went before the window
            // manager has moved them.
            if (moved.empty()) return;
            for (const auto& [id, frame] : moved) engine.currentFrames_[id] = frame;
            // The version is bumped so readers of the written frames see that they changed.
            ++engine.writtenFramesVersion_;
            engine.publishStatus();
        });
    });
}

// Hiding is unconditional for the ring but guarded by visibility for the menu, overlay and
// dashboard.
void WindowManager::hideTransientOverlays() {
    // A ring, menu or dashboard was placed for screens that may be gone; the master badges
    // and the newest-window ring are placed again by the layout pass that follows.
    hideFocusRing();
    if (masterMenu_.isVisible()) masterMenu_.hide();
    if (actionOverlay_.isVisible()) actionOverlay_.hide();
    if (dashboard_.isVisible()) dashboard_.hide();
}

// Returns each floating window it moved, with its new frame; it returns an empty map when tiling
// is off, the permission is missing or there is no screen.
std::map<WindowID, Rect> WindowManager::bringFloatingWindowsOnScreen() {
    std::map<WindowID, Rect> moved;
    if (!*isEnabled || !*accessibilityGranted) return moved;
    const auto screens = displayLayout_.screens();
    if (screens.empty()) return moved;
    std::vector<Rect> fullAreas, areas;
    for (const auto& screen : screens) {
        fullAreas.push_back(DisplayLayout::fullArea(screen));
        areas.push_back(DisplayLayout::usableArea(screen));
    }
    // The shown special workspace counts as visible, so its floating windows are also brought
    // back.
    std::vector<WindowID> visible = state->activeWindows();
    if (state->visibleSpecial) {
        if (auto it = state->specialWorkspaces.find(*state->visibleSpecial); it != state->specialWorkspaces.end())
            visible.insert(visible.end(), it->second.begin(), it->second.end());
    }
    for (const auto& id : visible) {
        if (!state->floating.contains(id)) continue;
        auto window = registry_[id];
        // Minimized windows and windows no longer registered are left where they are.
        if (!window || window->isMinimized()) continue;
        const Rect frame = window->frameOrZero();
        // A frame that already lies within the full screen areas is not moved.
        if (FrameFitting::liesWithin(frame, fullAreas)) continue;
        // Onto the screen it overlaps most (the nearest when it overlaps none), whole.
        const std::size_t d = DisplayAssignment::displayIndex(frame, areas);
        const Rect target = FrameFitting::movedInside(frame, areas[d]);
        // A frame that `movedInside` leaves unchanged is neither written nor reported.
        if (target == frame) continue;
        window->setFrame(target);
        moved.emplace(id, target);
        MosaroLog::layout.info(fmt::format("floating window {} brought onto display {}: {}", id.rawValue, d, fmt::streamed(target)));
    }
    return moved;
}

// The frame is looked up like the focus ring's, the laid-out frame first; the result is none for
// no window, an unknown window or no screens.
std::optional<std::int64_t> WindowManager::displayIndex(const std::optional<WindowID>& window) const {
    if (!window) return std::nullopt;
    Rect frame;
    if (auto it = currentFrames_.find(*window); it != currentFrames_.end()) {
        frame = it->second;
    } else if (auto w = registry_[*window]) {
        frame = w->frameOrZero();
    } else {
        return std::nullopt;
    }
    auto areas = displayLayout_.usableAreas();
    if (areas.empty()) return std::nullopt;
    return static_cast<std::int64_t>(DisplayAssignment::displayIndex(frame, areas));
}

// Returns the key of the display with that index, or none when no connected display has it.
std::optional<std::string> WindowManager::displayKey(std::int64_t index) const {
    for (const auto& d : *displays)
        if (d.index == index) return d.key;
    return std::nullopt;
}

LayoutKind WindowManager::layoutKind(const std::optional<WindowID>& window) const {
    auto index = displayIndex(window);
    // Without a display for the window, the general layout applies.
    if (!index) return config->general.layout;
    auto key = displayKey(*index);
    return config->layout(key ? std::optional<std::string_view>(*key) : std::nullopt);
}

void WindowManager::switchLayout(LayoutKind kind, const std::optional<WindowID>& around, OperationSource source) {
    std::optional<std::string> focusedKey;
    if (auto index = displayIndex(around)) focusedKey = displayKey(*index);
    // `resolve` decides from the focused display's key and the per-display layouts whether the
    // change goes to that display's own layout or to the general setting.
    auto target = LayoutChangeTarget::resolve(focusedKey, config->displayLayouts);
    if (target.kind == LayoutChangeTarget::Kind::display) {
        setDisplayLayout(kind, target.key, source);
        return;
    }
    // The general layout is changed by rewriting the `layout` setting in the `general` section and
    // reloading the configuration.
    rewriteSetting(std::string(configToken(kind)), "layout", "general");
    reload(source);
}

}  // namespace mosaro
