#pragma once
// The windows the engine can see and may manage, keyed by WindowID. Each refresh walks the
// regular applications, registers windows that are new and manageable (a fresh identifier
// each, never reused) and reports the windows that are gone. A window that carries a memo
// (see platform::WindowMemo) is not turned away for its size alone.
//
// An application whose window list cannot be read at a refresh (it did not answer in time)
// keeps its registered windows for that refresh: a failed read is not "no windows". An
// application that has quit loses its windows at once.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/AXWindow.hpp"
#include "platform/WindowService.hpp"

namespace mosaro {

class WindowRegistry {
public:
    struct Delta {
        std::vector<AXWindowRef> added;   // discovery order
        std::vector<WindowID> removed;
    };

    explicit WindowRegistry(platform::WindowService& service);

    AXWindowRef operator[](const WindowID& id) const;
    AXWindowRef window(platform::ElementRef element) const;
    // Every registered window in plain text order of the identifiers (w10 before w2).
    std::vector<AXWindowRef> all() const;
    std::size_t count() const { return windows_.size(); }
    bool contains(const WindowID& id) const { return index_.contains(id); }

    Delta refresh();
    AXWindowRef focusedWindow() const;
    // Removes the window; the next refresh finds it again as a new window.
    void forget(const WindowID& id);
    // Removes the window and never registers its element again while it exists (windows
    // under an `ignore` rule).
    void ignore(const WindowID& id);

    const std::set<std::string>& ignoredApplications() const { return ignoredApplications_; }
    void setIgnoredApplications(std::set<std::string> names) { ignoredApplications_ = std::move(names); }
    std::int64_t nextIdentifier() const { return nextIdentifier_; }

private:
    platform::WindowService* service_;
    std::map<WindowID, AXWindowRef> windows_;
    std::unordered_map<WindowID, AXWindowRef> index_;  // the same, for lookups (every pass makes many)
    std::unordered_map<platform::ElementRef, WindowID> byElement_;
    std::unordered_set<platform::ElementRef> ignoredElements_;
    std::int64_t nextIdentifier_ = 1;
    std::set<std::string> ignoredApplications_;
};

}  // namespace mosaro
