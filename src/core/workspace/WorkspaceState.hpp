#pragma once
// The window manager's model of where every managed window belongs: numbered workspaces
// with ordered window lists (position 0 is the master), named special workspaces shown over
// the active one, the active and previous workspace, focus, newest mark, floating set and
// the one full-screen window. A plain value: operations that can be refused return whether
// they acted and leave the value untouched when refused.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/dispatch/WorkspaceTarget.hpp"
#include "core/layout/LayoutKind.hpp"
#include "core/support/WindowID.hpp"

namespace mosaro {

class WorkspaceState {
public:
    enum class InsertPosition { front, back };

    explicit WorkspaceState(std::int64_t workspaceCount = 10);

    // Fields, in the order of the model.
    std::map<std::int64_t, std::vector<WindowID>> windowsByWorkspace;
    std::map<std::string, std::vector<WindowID>> specialWorkspaces;
    std::int64_t activeWorkspace = 1;
    std::optional<std::int64_t> previousWorkspace;
    std::optional<std::string> visibleSpecial;
    std::optional<WindowID> newestWindow;
    std::optional<WindowID> focused;
    std::set<WindowID> floating;
    std::optional<WindowID> fullscreen;

    std::int64_t workspaceCount() const { return workspaceCount_; }

    bool operator==(const WorkspaceState&) const = default;

    // Reading.
    const std::vector<WindowID>& activeWindows() const;
    std::vector<WindowID> tiledActiveWindows() const;
    std::optional<std::int64_t> focusedIndexInActiveWorkspace() const;
    std::optional<std::int64_t> workspace(const WindowID& window) const;
    bool isVisible(const WindowID& window) const;
    std::vector<std::int64_t> occupiedWorkspaces() const;
    std::set<WindowID> allManagedWindows() const;
    InsertPosition insertPosition(MasterNewStatus status) const;
    std::optional<std::int64_t> resolve(const WorkspaceTarget& target) const;

    // Changing.
    bool insert(const WindowID& window, std::optional<std::int64_t> workspace, bool focus, InsertPosition position);
    bool reorder(const std::vector<WindowID>& order);
    void remove(const WindowID& window);
    void focus(const std::optional<WindowID>& window);
    bool switchTo(const WorkspaceTarget& target);
    bool moveFocusedWindow(const WorkspaceTarget& target, bool follow);
    bool toggleSpecial(const std::string& name);
    bool moveFocusedWindowToSpecial(const std::string& name);
    bool swap(const WindowID& a, const WindowID& b);
    bool swapWithMaster(const std::optional<WindowID>& window);
    bool rotateMaster(bool reverse);
    std::optional<WindowID> cycleFocus(bool reverse);
    bool swapFocusedWindow(std::int64_t offset);
    bool toggleFloating(const std::optional<WindowID>& window);
    bool toggleFullscreen(const std::optional<WindowID>& window);
    void markAsNewest(const std::optional<WindowID>& window);

private:
    std::vector<WindowID>* activeList();
    void focusLastOfActiveList();

    std::int64_t workspaceCount_ = 1;
};

std::ostream& operator<<(std::ostream& os, const WorkspaceState& state);

}  // namespace mosaro
