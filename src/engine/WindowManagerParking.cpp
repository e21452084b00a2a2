// Hiding the windows of other workspaces and bringing them back.
// (Minimal for now: each keeps the engine consistent while doing the least.)
#include "engine/WindowManager.hpp"

namespace mosaro {

void WindowManager::park(const std::set<WindowID>&) {}
void WindowManager::restoreAllWindows() {}

}  // namespace mosaro
