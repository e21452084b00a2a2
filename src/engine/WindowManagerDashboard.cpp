// The dashboard driver: which display the dashboard shows, what it is given, and the order
// the user adopts there.
#include <fmt/format.h>

#include <algorithm>

#include "core/layout/DisplayAssignment.hpp"
#include "core/support/MosaroLog.hpp"
#include "engine/WindowManager.hpp"

namespace mosaro {

void WindowManager::presentDashboard() {
    if (!*isEnabled || !*accessibilityGranted) return;
    // The master menu is closed first, so it is not left open beneath the dashboard or behind
    // after a second request.
    if (masterMenu_.isVisible()) masterMenu_.hide();
    // Asking again closes it, without applying anything.
    if (dashboard_.isVisible()) {
        dashboard_.hide();
        return;
    }

    const auto tiled = tileableActiveWindows();
    if (tiled.size() < 2) {
        MosaroLog::dispatch.info("dashboard: fewer than two tiled windows \u2014 nothing to arrange");
        return;
    }
    // Each window's frame is its last laid-out frame when it has one, else what the window itself
    // reports; a window that is neither laid out nor registered gets no entry and is grouped
    // without a frame.
    FrameMap frames;
    for (const auto& id : tiled) {
        if (auto it = currentFrames_.find(id); it != currentFrames_.end()) frames.emplace(id, it->second);
        else if (auto window = registry_[id]) frames.emplace(id, window->frameOrZero());
    }
    const auto areas = displayLayout_.usableAreas();
    const auto groups = DisplayAssignment::group(tiled, frames, areas);

    // The display of the focused window, else the first display that has tiled windows.
    const auto origin = focusOrigin();
    std::optional<std::size_t> chosen;
    if (origin) {
        for (const auto& [index, windows] : groups)
            if (std::find(windows.begin(), windows.end(), *origin) != windows.end()) chosen = index;
    }
    // With no focused window, or one that belongs to no group, the first group that `groups`
    // yields is used.
    if (!chosen && !groups.empty()) chosen = groups.begin()->first;
    if (!chosen) return;
    const auto& shown = groups.at(*chosen);
    // Two windows are needed on the chosen display, not just in the workspace.
    if (shown.size() < 2) return;

    // A display index with no usable area in `areas` falls back to the main screen's usable area.
    const Rect usableArea = *chosen < areas.size() ? areas[*chosen] : DisplayLayout::usableArea(displayLayout_.mainScreen());

    std::vector<DashboardWindowInfo> infos;
    for (const auto& id : shown) {
        auto window = registry_[id];
        // A window that left the registry after the tiled list was read is skipped, so `infos` can
        // hold fewer windows than `shown`.
        if (!window) continue;
        auto frame = frames.find(id);
        infos.push_back({id, window->title(), window->applicationName(), window->processIdentifier(),
                         frame != frames.end() ? frame->second : window->frameOrZero()});
    }

    const auto index = static_cast<std::int64_t>(*chosen);
    const auto key = displayKey(index);
    // The layout is looked up by the display's key; a display with no known key passes nullopt to
    // `config->layout`.
    const LayoutKind layout = config->layout(key ? std::optional<std::string_view>(*key) : std::nullopt);
    const LayoutOptions options = config->layoutOptions(focusedIndex(shown));

    // Both callbacks hold only a weak pointer to `self_`, so one that fires after the engine is
    // gone does nothing.
    std::weak_ptr<WindowManager*> weak = self_;
    // The key interest follows the dashboard, however it closes.
    dashboard_.onVisibilityChange = [weak] {
        if (auto self = weak.lock(); self && *self) (*self)->updateKeyInterest();
    };
    // The order is not applied here: the callback receives the user's order when the dashboard
    // adopts it, and applies it under the dashboard source.
    dashboard_.show(infos, origin, usableArea, layout, options, [weak](const std::vector<WindowID>& order) {
        auto self = weak.lock();
        if (!self || !*self) return;
        auto& engine = **self;
        engine.runUnder(OperationSource::dashboard, [&] { engine.applyDashboardOrder(order); });
    });
}

void WindowManager::applyDashboardOrder(const std::vector<WindowID>& order) {
    // The order is tried on a copy, so a rejected order leaves the state exactly as it was and
    // nothing is recorded or laid out.
    auto changed = *state;
    if (!changed.reorder(order)) {
        MosaroLog::dispatch.error("dashboard: order rejected \u2014 a window must have closed while it was open");
        return;
    }
    state.set(std::move(changed));
    MosaroLog::dispatch.info(fmt::format("dashboard: applied {} tiles", order.size()));
    record(WindowOperation::reordered(), order);
    // The layout runs again with the kept split override, so the new order shows at once.
    applyLayout(forcedSplitOverride_, false);
}

}  // namespace mosaro
