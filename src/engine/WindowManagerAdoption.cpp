// Adoption of new windows under the window rules.
// (Minimal for now: each keeps the engine consistent while doing the least.)
#include "engine/WindowManager.hpp"

namespace mosaro {

void WindowManager::adopt(const std::vector<AXWindowRef>& windows, bool) {
    auto copy = *state;
    for (const auto& w : windows) copy.insert(w->id(), std::nullopt, false, WorkspaceState::InsertPosition::back);
    state.set(std::move(copy));
}
WorkspaceState::InsertPosition WindowManager::newWindowPosition() const { return WorkspaceState::InsertPosition::back; }
bool WindowManager::applicationHasManagedWindow(const AXWindow&) const { return false; }
void WindowManager::recordAdoption(const AXWindow&, const std::optional<MosaroConfig::WindowRule>&) {}
void WindowManager::center(const AXWindow&) {}

}  // namespace mosaro
