/*
 * Holds an ordered window list per numbered workspace, named special workspaces, the floating set,
 * and the focused, fullscreen and newest windows, and changes them for window-manager commands.
 * The constructor creates the numbered workspaces 1 to count, and no method here erases one. Most
 * commands act on the active list, through activeWindows (read-only, empty fallback) or activeList
 * (null when missing). The front of a list is its master. Commands resolve a WorkspaceTarget
 * first, then change the lists, then refocus, often through focusLastOfActiveList.
 */
#include "core/workspace/WorkspaceState.hpp"

#include <algorithm>
#include <ostream>

namespace mosaro {

namespace {
// Gives activeWindows a reference to return when the active number has no list.
const std::vector<WindowID>& emptyList() {
    static const std::vector<WindowID> empty;
    return empty;
}

// Returns the index of the first occurrence, or nullopt.
std::optional<std::size_t> positionOf(const std::vector<WindowID>& list, const WindowID& window) {
    const auto it = std::find(list.begin(), list.end(), window);
    if (it == list.end()) return std::nullopt;
    return static_cast<std::size_t>(it - list.begin());
}
}  // namespace

// A count below 1 becomes 1, so workspace 1 always exists.
WorkspaceState::WorkspaceState(std::int64_t workspaceCount) : workspaceCount_(std::max<std::int64_t>(workspaceCount, 1)) {
    for (std::int64_t n = 1; n <= workspaceCount_; ++n) windowsByWorkspace.emplace(n, std::vector<WindowID>{});
}

const std::vector<WindowID>& WorkspaceState::activeWindows() const {
    const auto it = windowsByWorkspace.find(activeWorkspace);
    return it == windowsByWorkspace.end() ? emptyList() : it->second;
}

// Null when activeWorkspace has no list. This can happen after switching to a previous target,
// which resolve does not range-check.
std::vector<WindowID>* WorkspaceState::activeList() {
    const auto it = windowsByWorkspace.find(activeWorkspace);
    return it == windowsByWorkspace.end() ? nullptr : &it->second;
}

void WorkspaceState::focusLastOfActiveList() {
    const auto& list = activeWindows();
    if (list.empty()) {
        focused.reset();
    } else {
        focused = list.back();
    }
}

std::vector<WindowID> WorkspaceState::tiledActiveWindows() const {
    std::vector<WindowID> tiled;
    for (const auto& w : activeWindows()) {
        // Floating windows keep their place in the list but are left out of tiling.
        if (!floating.contains(w)) tiled.push_back(w);
    }
    return tiled;
}

// The index counts tiled windows only, so a focused floating window gives nullopt.
std::optional<std::int64_t> WorkspaceState::focusedIndexInActiveWorkspace() const {
    if (!focused) return std::nullopt;
    const auto tiled = tiledActiveWindows();
    const auto pos = positionOf(tiled, *focused);
    if (!pos) return std::nullopt;
    return static_cast<std::int64_t>(*pos);
}

std::optional<std::int64_t> WorkspaceState::workspace(const WindowID& window) const {
    for (const auto& [number, list] : windowsByWorkspace) {
        if (positionOf(list, window)) return number;
    }
    return std::nullopt;
}

bool WorkspaceState::isVisible(const WindowID& window) const {
    // A window in the shown special workspace counts as visible, as well as the windows of the
    // active list.
    if (visibleSpecial) {
        const auto it = specialWorkspaces.find(*visibleSpecial);
        if (it != specialWorkspaces.end() && positionOf(it->second, window)) return true;
    }
    return positionOf(activeWindows(), window).has_value();
}

std::vector<std::int64_t> WorkspaceState::occupiedWorkspaces() const {
    std::vector<std::int64_t> numbers;
    for (const auto& [number, list] : windowsByWorkspace) {
        if (!list.empty() || number == activeWorkspace) numbers.push_back(number);
    }
    // The active workspace counts even when it has no list at all.
    if (!std::binary_search(numbers.begin(), numbers.end(), activeWorkspace)) {
        numbers.insert(std::upper_bound(numbers.begin(), numbers.end(), activeWorkspace), activeWorkspace);
    }
    return numbers;
}

std::set<WindowID> WorkspaceState::allManagedWindows() const {
    std::set<WindowID> all;
    for (const auto& [number, list] : windowsByWorkspace) all.insert(list.begin(), list.end());
    for (const auto& [name, list] : specialWorkspaces) all.insert(list.begin(), list.end());
    return all;
}

WorkspaceState::InsertPosition WorkspaceState::insertPosition(MasterNewStatus status) const {
    switch (status) {
        case MasterNewStatus::master: return InsertPosition::front;
        case MasterNewStatus::slave: return InsertPosition::back;
        case MasterNewStatus::inherit: {
            const auto& list = activeWindows();
            // With inherit, a new window becomes master only when the focused window is the
            // current master.
            if (focused && !list.empty() && list.front() == *focused) return InsertPosition::front;
            return InsertPosition::back;
        }
    }
    return InsertPosition::back;
}

std::optional<std::int64_t> WorkspaceState::resolve(const WorkspaceTarget& target) const {
    switch (target.kind) {
        case WorkspaceTarget::Kind::index:
            // Index targets must lie within 1 to count.
            if (target.number >= 1 && target.number <= workspaceCount_) return target.number;
            return std::nullopt;
        case WorkspaceTarget::Kind::relative: {
            // Relative steps move through occupied workspaces and wrap around. With occupied
            // [1,3,4], active 3 (i=1) and a step of −2: −2 % 3 is −2, plus 3 gives 1, and (1+1) %
            // 3 = 2 selects 4.
            const auto occupied = occupiedWorkspaces();
            const auto pos = std::find(occupied.begin(), occupied.end(), activeWorkspace);
            if (occupied.empty() || pos == occupied.end()) return std::nullopt;
            const auto n = static_cast<std::int64_t>(occupied.size());
            const auto i = static_cast<std::int64_t>(pos - occupied.begin());
            // Reduce the step first: i + (d mod n) stays far inside the 64-bit range.
            std::int64_t step = target.number % n;
            if (step < 0) step += n;
            return occupied[static_cast<std::size_t>((i + step) % n)];
        }
        case WorkspaceTarget::Kind::special: return std::nullopt;
        // Returned without a range check; insert and moveFocusedWindow check the list themselves.
        case WorkspaceTarget::Kind::previous: return previousWorkspace;
    }
    return std::nullopt;
}

bool WorkspaceState::insert(const WindowID& window, std::optional<std::int64_t> workspaceNumber, bool focus,
                            InsertPosition position) {
    const std::int64_t target = workspaceNumber.value_or(activeWorkspace);
    const auto it = windowsByWorkspace.find(target);
    // Fails when the target has no list or the window already stands in a numbered list. Only
    // numbered lists are searched.
    if (it == windowsByWorkspace.end() || workspace(window)) return false;
    if (position == InsertPosition::front) {
        it->second.insert(it->second.begin(), window);
    } else {
        it->second.push_back(window);
    }
    // Focus moves only when inserting into the active workspace.
    if (focus && target == activeWorkspace) focused = window;
    return true;
}

// Puts the given windows back into the slots they already hold, in the new order, and leaves the
// others in place. For [a,b,c,d] and order [d,b], the slots are {1,3}, which gives [a,d,c,b].
bool WorkspaceState::reorder(const std::vector<WindowID>& order) {
    std::vector<WindowID>* list = activeList();
    // Fewer than two windows leaves nothing to reorder.
    if (order.size() < 2 || list == nullptr) return false;
    std::vector<std::size_t> positions;
    positions.reserve(order.size());
    std::set<WindowID> seen;
    for (const auto& w : order) {
        // A duplicate, or a window that is not in the active list, rejects the whole order before
        // anything changes.
        if (!seen.insert(w).second) return false;
        const auto pos = positionOf(*list, w);
        if (!pos) return false;
        positions.push_back(*pos);
    }
    std::sort(positions.begin(), positions.end());
    for (std::size_t k = 0; k < order.size(); ++k) (*list)[positions[k]] = order[k];
    return true;
}

void WorkspaceState::remove(const WindowID& window) {
    if (newestWindow == window) newestWindow.reset();
    for (auto& [number, list] : windowsByWorkspace) {
        const auto pos = positionOf(list, window);
        if (!pos) continue;
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(*pos));
        // Focus passes to the window that now holds the removed position in the active list, or to
        // its last window. For active [a,b,c] with b focused, removing b focuses c.
        if (focused == window) {
            const auto& active = activeWindows();
            if (active.empty()) {
                focused.reset();
            } else if (*pos < active.size()) {
                focused = active[*pos];
            } else {
                focused = active.back();
            }
        }
    }
    bool wasSpecial = false;
    for (auto& [name, list] : specialWorkspaces) {
        if (const auto pos = positionOf(list, window)) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(*pos));
            wasSpecial = true;
        }
    }
    // A focus on a window that stood only in a special workspace must not outlive it: it
    // goes to the last window of the active list, or is cleared when that list is empty.
    if (wasSpecial && focused == window) focusLastOfActiveList();
    // Floating and fullscreen are cleared too, so no stale identifier survives the window.
    floating.erase(window);
    if (fullscreen == window) fullscreen.reset();
}

void WorkspaceState::focus(const std::optional<WindowID>& window) {
    if (!window) {
        focused.reset();
        return;
    }
    // A request to focus a window that is not visible is ignored.
    if (isVisible(*window)) focused = window;
}

bool WorkspaceState::switchTo(const WorkspaceTarget& target) {
    const auto resolved = resolve(target);
    // Resolving to the current workspace returns false, which keeps previousWorkspace from being
    // set to itself.
    if (!resolved || *resolved == activeWorkspace) return false;
    previousWorkspace = activeWorkspace;
    activeWorkspace = *resolved;
    // Switching hides any shown special workspace and ends fullscreen.
    visibleSpecial.reset();
    fullscreen.reset();
    focusLastOfActiveList();
    return true;
}

bool WorkspaceState::moveFocusedWindow(const WorkspaceTarget& target, bool follow) {
    if (!focused) return false;
    const auto resolved = resolve(target);
    if (!resolved || *resolved == activeWorkspace) return false;
    const auto targetList = windowsByWorkspace.find(*resolved);
    if (targetList == windowsByWorkspace.end()) return false;  // `previous` is not range-checked
    const WindowID window = *focused;
    // remove already refocuses within the active list; following overrides that below.
    remove(window);
    // The window is appended at the back of the target list.
    windowsByWorkspace[*resolved].push_back(window);
    if (follow) {
        previousWorkspace = activeWorkspace;
        activeWorkspace = *resolved;
        focused = window;
        visibleSpecial.reset();
    } else {
        // When the window goes without the user, focus stays on the workspace and falls to its
        // last window.
        focusLastOfActiveList();
    }
    return true;
}

bool WorkspaceState::toggleSpecial(const std::string& name) {
    // operator[] creates an empty special workspace on first use, so toggling an unknown name
    // shows an empty one. The method always returns true.
    auto& list = specialWorkspaces[name];
    if (visibleSpecial == name) {
        visibleSpecial.reset();
        focusLastOfActiveList();
    } else {
        visibleSpecial = name;
        // Focus stays unchanged when the special workspace is empty.
        if (!list.empty()) focused = list.back();
    }
    return true;
}

bool WorkspaceState::moveFocusedWindowToSpecial(const std::string& name) {
    if (!focused) return false;
    const WindowID window = *focused;
    // remove takes the window out of any list, including another special workspace, before it is
    // appended here.
    remove(window);
    specialWorkspaces[name].push_back(window);
    focusLastOfActiveList();
    return true;
}

bool WorkspaceState::swap(const WindowID& a, const WindowID& b) {
    std::vector<WindowID>* list = activeList();
    if (list == nullptr) return false;
    const auto pa = positionOf(*list, a);
    const auto pb = positionOf(*list, b);
    // Both windows must stand in the active list.
    if (!pa || !pb) return false;
    std::swap((*list)[*pa], (*list)[*pb]);
    return true;
}

bool WorkspaceState::swapWithMaster(const std::optional<WindowID>& window) {
    const std::optional<WindowID> w = window ? window : focused;
    const auto& list = activeWindows();
    // Fails when there is no window or the list is empty. A window that is already master is not
    // swapped.
    if (!w || list.empty() || list.front() == *w) return false;
    const WindowID master = list.front();
    return swap(*w, master);
}

bool WorkspaceState::rotateMaster(bool reverse) {
    std::vector<WindowID>* list = activeList();
    if (list == nullptr) return false;
    std::vector<std::size_t> positions;
    for (std::size_t i = 0; i < list->size(); ++i) {
        // Floating windows keep their slots; only the tiled slots rotate.
        if (!floating.contains((*list)[i])) positions.push_back(i);
    }
    // At least two tiled windows are needed to rotate.
    if (positions.size() < 2) return false;
    std::vector<WindowID> tiled;
    tiled.reserve(positions.size());
    for (std::size_t p : positions) tiled.push_back((*list)[p]);
    // Tiled [a,b,c] rotates forward to [b,c,a] and in reverse to [c,a,b].
    if (reverse) {
        std::rotate(tiled.rbegin(), tiled.rbegin() + 1, tiled.rend());
    } else {
        std::rotate(tiled.begin(), tiled.begin() + 1, tiled.end());
    }
    for (std::size_t k = 0; k < positions.size(); ++k) (*list)[positions[k]] = tiled[k];
    return true;
}

std::optional<WindowID> WorkspaceState::cycleFocus(bool reverse) {
    const auto& list = activeWindows();
    if (list.empty()) return std::nullopt;
    // With no focus, or focus outside the active list, the first window takes focus.
    const auto pos = focused ? positionOf(list, *focused) : std::nullopt;
    if (!pos) {
        focused = list.front();
        return focused;
    }
    const std::size_t n = list.size();
    // Adding n−1 instead of subtracting 1 avoids unsigned wrap at 0: position 0 in three windows
    // goes back to 2.
    const std::size_t next = reverse ? (*pos + n - 1) % n : (*pos + 1) % n;
    focused = list[next];
    return focused;
}

bool WorkspaceState::swapFocusedWindow(std::int64_t offset) {
    std::vector<WindowID>* list = activeList();
    if (!focused || list == nullptr) return false;
    const auto pos = positionOf(*list, *focused);
    if (!pos) return false;
    const auto i = static_cast<std::int64_t>(*pos);
    const auto size = static_cast<std::int64_t>(list->size());
    // i + offset must land in 0…size−1; compare without forming a sum that could overflow.
    if (offset < -i || offset > size - 1 - i) return false;
    // For size 3, i 2 and offset −1, the window swaps with position 1. An offset of +1 was already
    // refused above.
    std::swap((*list)[*pos], (*list)[static_cast<std::size_t>(i + offset)]);
    return true;
}

bool WorkspaceState::toggleFloating(const std::optional<WindowID>& window) {
    const std::optional<WindowID> w = window ? window : focused;
    if (!w) return false;
    // erase returns how many elements it removed; 0 means the window was not floating, so it is
    // added.
    if (!floating.erase(*w)) floating.insert(*w);
    return true;
}

bool WorkspaceState::toggleFullscreen(const std::optional<WindowID>& window) {
    const std::optional<WindowID> w = window ? window : focused;
    if (!w) return false;
    // The same window toggles fullscreen off; another window takes it over.
    if (fullscreen == w) {
        fullscreen.reset();
    } else {
        fullscreen = w;
    }
    return true;
}

// Passing nullopt clears the newest window.
void WorkspaceState::markAsNewest(const std::optional<WindowID>& window) { newestWindow = window; }

std::ostream& operator<<(std::ostream& os, const WorkspaceState& s) {
    os << "WorkspaceState{active=" << s.activeWorkspace;
    for (const auto& [n, list] : s.windowsByWorkspace) {
        // Empty workspaces are left out of the printed form.
        if (list.empty()) continue;
        os << " " << n << ":[";
        for (std::size_t i = 0; i < list.size(); ++i) os << (i ? "," : "") << list[i];
        os << "]";
    }
    if (s.focused) os << " focused=" << *s.focused;
    return os << "}";
}

}  // namespace mosaro
