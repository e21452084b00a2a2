/*
 * Keeps the windows the engine may manage in three maps that are updated together: an ordered map
 * for listing, a hash map for lookups by identifier, and a map from accessibility element to
 * identifier. refresh is the only path that adds windows. It reads each regular application's
 * window list through the WindowService, registers new manageable elements under fresh
 * identifiers, removes those no longer seen, and returns both sets as a Delta. forget and ignore
 * remove one window from all three maps, and ignore also remembers its element so that refresh
 * skips it. focusedWindow maps the frontmost application's focused element back to a registered
 * window.
 */
#include "engine/WindowRegistry.hpp"

#include <fmt/format.h>

#include "core/support/MosaroLog.hpp"

namespace mosaro {

// Keeps a pointer to the service, which must outlive the registry.
WindowRegistry::WindowRegistry(platform::WindowService& service) : service_(&service) {}

// An unknown identifier gives nullptr.
AXWindowRef WindowRegistry::operator[](const WindowID& id) const {
    auto it = index_.find(id);
    return it == index_.end() ? nullptr : it->second;
}

// Maps the element to an identifier, then the identifier to a window; either miss gives nullptr.
AXWindowRef WindowRegistry::window(platform::ElementRef element) const {
    auto it = byElement_.find(element);
    return it == byElement_.end() ? nullptr : (*this)[it->second];
}

std::vector<AXWindowRef> WindowRegistry::all() const {
    std::vector<AXWindowRef> result;
    result.reserve(windows_.size());
    for (const auto& [id, w] : windows_) result.push_back(w);  // std::map orders by the text
    return result;
}

WindowRegistry::Delta WindowRegistry::refresh() {
    Delta delta;
    // Without the permission, nothing is read and nothing is removed.
    if (!service_->isProcessTrusted()) return delta;

    // seen holds the identifiers present in this pass; listed holds every element some application
    // listed and is used below to prune ignored elements.
    std::set<WindowID> seen;
    std::unordered_set<platform::ElementRef> listed;
    const pid_t own = service_->ownProcessIdentifier();
    for (const auto& app : service_->runningApplications()) {
        // Only named regular applications count; ignored names and this process itself are
        // skipped.
        if (app.activationPolicy != platform::ActivationPolicy::regular) continue;
        if (!app.name) continue;
        if (ignoredApplications_.contains(*app.name)) continue;
        if (app.processIdentifier == own) continue;
        auto elements = service_->windows(app.processIdentifier);
        if (!elements) {
            if (elements.error() == platform::WindowReadError::notAnApplication) continue;  // gone
            // Not answering now: keep what we know of it until it answers again.
            for (const auto& [id, w] : windows_)
                if (w->processIdentifier() == app.processIdentifier) {
                    seen.insert(id);
                    listed.insert(w->element());
                }
            for (auto e : ignoredElements_) listed.insert(e);  // cannot tell: keep them all
            continue;
        }
        std::vector<platform::ElementRef> candidates;
        for (auto element : *elements) {
            listed.insert(element);
            // Known elements are only marked as seen; unknown elements that are not on the ignore
            // list become candidates.
            if (auto known = byElement_.find(element); known != byElement_.end()) {
                seen.insert(known->second);
            } else if (!ignoredElements_.contains(element)) {
                candidates.push_back(element);
            }
        }
        if (candidates.empty()) continue;
        // Attributes for all of one application's candidates are read in a single call.
        auto attributes = service_->attributes(std::span<const platform::ElementRef>(candidates));
        for (std::size_t i = 0; i < candidates.size() && i < attributes.size(); ++i) {
            // The identifier is formed first, but the counter moves only for an accepted window:
            // with nextIdentifier_ at 5, a rejected candidate leaves the next accepted one as w5.
            WindowID id("w" + std::to_string(nextIdentifier_));
            // A window that carries a memo was managed before (by this run, before the window
            // manager let go of it, or by one that ended without letting go): the engine or the
            // window manager may have made it smaller than a new window could be.
            if (auto rejection = WindowManageability::rejection(AXWindow::traits(attributes[i]));
                rejection && !(*rejection == WindowManageability::Rejection::tooSmall && attributes[i].memo))
                continue;  // examined again next time
            ++nextIdentifier_;
            auto window = std::make_shared<AXWindow>(*service_, candidates[i], app.processIdentifier, *app.name, id);
            windows_.emplace(id, window);
            index_.emplace(id, window);
            byElement_.emplace(candidates[i], id);
            seen.insert(id);
            delta.added.push_back(std::move(window));
        }
    }

    // Every registered window not seen in this pass is reported as removed and erased from all
    // three maps.
    for (auto it = windows_.begin(); it != windows_.end();) {
        if (seen.contains(it->first)) {
            ++it;
            continue;
        }
        delta.removed.push_back(it->first);
        byElement_.erase(it->second->element());
        index_.erase(it->first);
        it = windows_.erase(it);
    }
    // An ignored window is forgotten once its application no longer lists it.
    std::erase_if(ignoredElements_, [&](platform::ElementRef e) { return !listed.contains(e); });

    if (!delta.added.empty() || !delta.removed.empty())
        MosaroLog::windows.info(fmt::format("registry delta: +{} \u2212{}, total {}", delta.added.size(),
                                            delta.removed.size(), windows_.size()));
    return delta;
}

// Gives nullptr when there is no frontmost application, when it reports no focused element, or
// when that element is not registered.
AXWindowRef WindowRegistry::focusedWindow() const {
    auto front = service_->frontmostApplication();
    if (!front) return nullptr;
    auto focused = service_->focusedWindow(front->processIdentifier);
    if (!focused) return nullptr;
    return window(*focused);
}

void WindowRegistry::forget(const WindowID& id) {
    auto it = windows_.find(id);
    if (it == windows_.end()) return;
    byElement_.erase(it->second->element());
    index_.erase(id);
    windows_.erase(it);
}

void WindowRegistry::ignore(const WindowID& id) {
    auto it = windows_.find(id);
    if (it == windows_.end()) return;
    // The element is stored before forget erases the entry it comes from.
    ignoredElements_.insert(it->second->element());
    forget(id);
}

}  // namespace mosaro
