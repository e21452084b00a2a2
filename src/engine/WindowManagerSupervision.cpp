// The supervision loop, reconciliation, workspace notifications and the focus.
// (Minimal for now: each keeps the engine consistent while doing the least.)
#include "engine/WindowManager.hpp"

namespace mosaro {

void WindowManager::startSupervision() {}
void WindowManager::scheduleSupervisionTick() {}
void WindowManager::supervisionTick() {}
void WindowManager::reconcile(const std::vector<AXWindowRef>& added, const std::vector<WindowID>& removed) {
    auto copy = *state;
    for (const auto& id : removed) copy.remove(id);
    state.set(std::move(copy));
    adopt(added, true);
}
void WindowManager::observeWorkspaceNotifications() {}
std::vector<WindowID> WindowManager::tileableActiveWindows() const { return state->tiledActiveWindows(); }
bool WindowManager::focus(const std::optional<WindowID>& window) {
    auto copy = *state;
    copy.focus(window);
    return state.set(std::move(copy));
}

}  // namespace mosaro
