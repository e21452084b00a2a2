/*
 * Reads the screens from the display service on every call; only the display keys are cached,
 * rebuilt when the screens' names or serial numbers differ from the last list described.
 */
#include "engine/DisplayLayout.hpp"

#include "core/display/DisplayDescriptor.hpp"
#include "core/display/DisplayIdentity.hpp"

namespace mosaro {

std::vector<Rect> DisplayLayout::usableAreas() const {
    std::vector<Rect> areas;
    for (const auto& s : service_->screens()) areas.push_back(usableArea(s));
    return areas;
}

std::vector<Rect> DisplayLayout::fullAreas() const {
    std::vector<Rect> areas;
    for (const auto& s : service_->screens()) areas.push_back(fullArea(s));
    return areas;
}

double DisplayLayout::referenceHeight() const {
    auto screens = service_->screens();
    // The first screen's full frame height, even when another screen is main.
    return screens.empty() ? 0 : screens.front().frame.height;
}

// Flipping y is its own inverse, so both directions share one formula: with h 1080, y 100 and
// height 200 gives 1080 − 300 = 780, and 780 gives back 1080 − 980 = 100.
Rect DisplayLayout::cocoaRect(const Rect& r, double h) { return Rect{r.x, h - r.maxY(), r.width, r.height}; }
Rect DisplayLayout::axRect(const Rect& r, double h) { return Rect{r.x, h - r.maxY(), r.width, r.height}; }

platform::Screen DisplayLayout::mainScreen() const {
    auto screens = service_->screens();
    // A main index beyond the list falls through to the first screen.
    if (auto index = service_->mainScreenIndex(); index && *index < screens.size()) return screens[*index];
    if (!screens.empty()) return screens.front();
    return platform::Screen{};
}

std::vector<ConnectedDisplay> DisplayLayout::connectedDisplays() const {
    const auto screens = service_->screens();
    // An empty list never counts as unchanged, so with no screens the keys are rebuilt on every
    // call.
    bool same = screens.size() == describedScreens_.size() && !screens.empty();
    for (std::size_t i = 0; same && i < screens.size(); ++i)
        same = screens[i].name == describedScreens_[i].name && screens[i].serialNumber == describedScreens_[i].serialNumber;
    if (same) return connectedDisplays_;
    describedScreens_.clear();
    for (const auto& s : screens) describedScreens_.push_back(DisplayDescriptor{s.name, s.serialNumber});
    connectedDisplays_ = DisplayIdentity::connected(describedScreens_);
    return connectedDisplays_;
}

}  // namespace mosaro
