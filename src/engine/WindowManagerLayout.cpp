// The layout pass: reads where the active workspace's tiled windows are, asks the layout
// engines for one frame per window on every display, records what changed, writes every
// frame, hides the other workspaces' windows and refreshes decorations and status.
//
// Three memories between passes keep re-layouts calm: the tiled set of the last pass, the
// centered layout's right-hand count per display, and the last master.
#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <utility>

#include "core/history/FrameChangeDetector.hpp"
#include "core/layout/CenteredMasterLayout.hpp"
#include "core/layout/DisplayAssignment.hpp"
#include "core/layout/FrameFitting.hpp"
#include "core/layout/LayoutEngine.hpp"
#include "core/layout/SlotStabiliser.hpp"
#include "core/support/MosaroLog.hpp"
#include "engine/WindowManager.hpp"

namespace mosaro {

void WindowManager::applyLayout(std::optional<Axis> forcedSplit, bool stabilising) {
    // Nothing at all without tiling, the permission or a screen.
    if (!*isEnabled || !*accessibilityGranted) return;
    // One look at the desktop for the whole pass: what it reports meanwhile is the next
    // pass's news.
    const auto view = platform_.windows.holdReads();
    const auto screens = displayLayout_.screens();
    if (screens.empty()) return;

    // The usable area of every screen, in the system's screen order: a display index below
    // is a position in this list.
    std::vector<Rect> areas;
    areas.reserve(screens.size());
    for (const auto& screen : screens) areas.push_back(DisplayLayout::usableArea(screen));

    refreshDisplays();

    // The tiled windows; a changed set (or a stabilising pass) plans the centered layout afresh.
    const std::vector<WindowID> tiled = tileableActiveWindows();
    // The set is rebuilt only when it changed (the list holds no window twice).
    const bool sameSet = tiled.size() == lastTiledSignature_.size() &&
                         std::all_of(tiled.begin(), tiled.end(),
                                     [&](const WindowID& id) { return lastTiledSignature_.contains(id); });
    std::set<WindowID> replacedSignature;
    if (!sameSet) {
        replacedSignature = std::exchange(lastTiledSignature_, std::set<WindowID>(tiled.begin(), tiled.end()));
    }
    const std::set<WindowID>& previousSignature = sameSet ? lastTiledSignature_ : replacedSignature;
    const bool planAfresh = stabilising || !sameSet;

    // Where the tiled windows are now. Where a window belongs (its display, its column, its tile) is judged
    // from `placed`: a window still at the parking spot, its workspace hidden until now,
    // belongs where it was before it was parked, not to the screen that holds the spot.
    FrameMap before;
    before.reserve(tiled.size());
    std::vector<AXWindowRef> handles;  // the registered tiled windows, written in step 13
    handles.reserve(tiled.size());
    std::vector<Rect> fullAreas;
    fullAreas.reserve(screens.size());
    for (const auto& screen : screens) fullAreas.push_back(DisplayLayout::fullArea(screen));
    std::map<WindowID, Size> minimumSizes;  // of the windows that name one
    FrameMap returning;  // only the windows coming back from the spot
    std::vector<WindowID> hiddenByPlatform;  // of those, the ones the desktop hid itself
    for (const auto& id : tiled) {
        auto window = registry_[id];
        if (!window) continue;
        const Rect frame = window->frameOrZero();
        before.emplace(id, frame);
        if (auto minimum = window->minimumSize()) minimumSizes.emplace(id, *minimum);
        if (window->restoreFrame && isAtParkingSpot(*window, frame, fullAreas)) {
            returning.emplace(id, *window->restoreFrame);
            if (window->isParkedByPlatform()) hiddenByPlatform.push_back(id);
        }
        handles.push_back(std::move(window));
    }
    FrameMap placedWithReturns;
    if (!returning.empty()) {
        placedWithReturns = before;
        for (const auto& [id, frame] : returning) placedWithReturns[id] = frame;
    }
    const FrameMap& placed = returning.empty() ? before : placedWithReturns;

    FrameMap after;
    after.reserve(tiled.size());
    std::vector<BadgeTarget> badges;

    // The fullscreen window alone, or the layouts of every display.
    const auto fullscreen = state->fullscreen;
    if (fullscreen && std::find(tiled.begin(), tiled.end(), *fullscreen) != tiled.end()) {
        std::size_t display = 0;
        if (auto it = placed.find(*fullscreen); it != placed.end()) display = DisplayAssignment::displayIndex(it->second, areas);
        after.emplace(*fullscreen, DisplayLayout::fullArea(screens[display]));
    } else {
        const auto groups = DisplayAssignment::group(tiled, placed, areas);
        for (const auto& [index, group] : groups) {
            const auto d = static_cast<std::int64_t>(index);
            const Rect& area = areas[index];
            std::vector<WindowID> windows = group;
            const auto key = displayKey(d);
            const LayoutKind kind = config->layout(key ? std::optional<std::string_view>(*key) : std::nullopt);
            const LayoutEngine& engine = LayoutRegistry::engine(kind);

            // The centered layout's right-hand count: kept while the tiled set stays the same.
            std::optional<std::int64_t> rightCount;
            if (kind == LayoutKind::centered) {
                if (windows.size() >= 2) {
                    auto kept = centeredRightCounts_.find(d);
                    if (!planAfresh && kept != centeredRightCounts_.end()) {
                        rightCount = kept->second;
                    } else {
                        // Windows new to this pass count as having no frame: they join the
                        // smaller side.
                        FrameMap known;
                        for (const auto& [id, frame] : placed)
                            if (previousSignature.contains(id)) known.emplace(id, frame);
                        auto plan = CenteredSidePlanner::plan(windows, known, area);
                        if (plan.order != windows) {
                            auto copy = *state;
                            if (copy.reorder(plan.order)) {
                                state.set(std::move(copy));
                                const auto count = static_cast<std::int64_t>(windows.size());
                                MosaroLog::layout.info(
                                    fmt::format("centered columns kept on display {}: {} right, {} left", d,
                                                plan.rightCount, count - 1 - plan.rightCount));
                            }
                        }
                        windows = std::move(plan.order);
                        centeredRightCounts_[d] = plan.rightCount;
                        rightCount = plan.rightCount;
                    }
                }
            } else {
                centeredRightCounts_.erase(d);
            }

            LayoutOptions options = config->layoutOptions(focusedIndex(windows));
            options.centeredRightCount = rightCount;
            options.forcedFirstSplit = forcedSplit;
            FrameMap frames = engine.arrange(windows, area, options);

            // Stabilising: each window keeps the slot nearest to where it is.
            if (stabilising && !rightCount) {
                std::vector<Rect> slots;
                slots.reserve(windows.size());
                for (const auto& id : windows)
                    if (auto it = frames.find(id); it != frames.end()) slots.push_back(it->second);
                if (slots.size() == windows.size()) {
                    auto order = SlotStabiliser::order(windows, placed, slots, hasMasterSlot(kind));
                    if (order != windows) {
                        frames.clear();
                        for (std::size_t i = 0; i < order.size(); ++i) frames[order[i]] = slots[i];
                        state.modify([&](WorkspaceState& s) { s.reorder(order); });
                        MosaroLog::layout.info(fmt::format(
                            "layout stabilised on display {}: {} windows re-paired with their tiles", d, windows.size()));
                    }
                }
            }

            // The window manager keeps a window at its minimum size however small its slot:
            // such a window is moved so that it overlaps its neighbours instead of reaching
            // past the screen edge. Scrolling's columns beyond the edge stay there.
            for (auto& [id, frame] : frames) {
                const auto minimum = minimumSizes.find(id);
                frame = FrameFitting::fitted(frame, minimum != minimumSizes.end() ? std::optional(minimum->second) : std::nullopt,
                                             area, kind == LayoutKind::scrolling);
            }
            for (const auto& [id, frame] : frames) after[id] = frame;

            // The master badge (on the window that was first before stabilising).
            const auto& decoration = config->decoration;
            if (hasMasterSlot(kind) && decoration.showMasterBadge && !windows.empty()) {
                if (auto it = frames.find(windows.front()); it != frames.end())
                    badges.push_back(BadgeTarget{windows.front(), it->second, decoration.masterBadgeText});
            }
        }
    }

    const std::string layouts = displayLayoutSummary();
    MosaroLog::layout.info(fmt::format("applyLayout: {} tiled on {} display(s), ws {}, layouts {}", tiled.size(),
                                       areas.size(), state->activeWorkspace, layouts));

    // Windows not laid out in this pass drop out of the written frames.
    if (std::map<WindowID, Rect> written(after.begin(), after.end()); written != currentFrames_) {
        currentFrames_ = std::move(written);
        ++writtenFramesVersion_;
    }

    if (masterMenu_.isVisible()) masterMenu_.hide();
    refreshNewestMarker();

    // A new master (the first tiled window as read, before any reordering of this pass).
    if (!tiled.empty()) {
        const WindowID& master = tiled.front();
        if (!lastMaster_ || *lastMaster_ != master) {
            const std::string previous = lastMaster_ ? lastMaster_->rawValue : std::string("\u2014");
            auto window = registry_[master];
            MosaroLog::layout.info(fmt::format("master changed: {} \u2192                 {}                 ({})",
                                               previous, master.rawValue,
                                               window ? window->applicationName() : std::string("?")));
            if (lastMaster_) record(WindowOperation::masterChanged(), {master}, "vorher " + previous);
            lastMaster_ = master;
        }
    }

    // What really moved (more than the tolerance of a couple of points).
    const auto changed = FrameChangeDetector::changedWindows(before, after);
    if (!changed.empty())
        record(WindowOperation::framesChanged(stabilising), changed,
               fmt::format("Layout {} \u00b7 Arbeitsfl\u00e4che {}", layouts, state->activeWorkspace));

    // Write every frame, changed or not (position, size, position).
    for (const auto& window : handles)
        if (auto it = after.find(window->id()); it != after.end()) window->setFrame(it->second);
    // The windows written back from the parking spot are shown again by the window manager
    // a moment later; until then they are not windows the user minimized.
    for (const auto& id : hiddenByPlatform)
        if (auto it = after.find(id); it != after.end()) noteReturning(id, it->second);

    // Hide the windows of other workspaces. The shown special workspace counts as
    // visible: its windows float over the active workspace.
    std::vector<WindowID> visible = state->activeWindows();
    if (state->visibleSpecial) {
        if (auto it = state->specialWorkspaces.find(*state->visibleSpecial); it != state->specialWorkspaces.end())
            visible.insert(visible.end(), it->second.begin(), it->second.end());
    }
    park(std::move(visible));
    writeMemos();

    updateMasterBadges(badges);
    watchDecoratedWindows();
    publishStatus();
}

std::optional<std::int64_t> WindowManager::focusedIndex(const std::vector<WindowID>& within) const {
    if (!state->focused) return std::nullopt;
    for (std::size_t i = 0; i < within.size(); ++i)
        if (within[i] == *state->focused) return static_cast<std::int64_t>(i);
    return std::nullopt;
}

}  // namespace mosaro
