// Rings, badges, frame watching and the overlay drivers.
// (Minimal for now: each keeps the engine consistent while doing the least.)
#include "engine/WindowManager.hpp"

namespace mosaro {

void WindowManager::showFocusRing(const WindowID&) {}
void WindowManager::toggleNewestMarker() {}
void WindowManager::refreshNewestMarker() {}
void WindowManager::updateMasterBadges(const std::vector<BadgeTarget>&) {}
void WindowManager::watchDecoratedWindows() {}
void WindowManager::repositionDecorations() {}
bool WindowManager::handleOverlayKey(KeyModifiers, std::uint16_t) { return false; }
void WindowManager::presentMasterMenu(const WindowID&) {}
void WindowManager::presentActionOverlayForFocusedWindow() {}
void WindowManager::presentDashboard() {}
void WindowManager::applyDashboardOrder(const std::vector<WindowID>&) {}
void WindowManager::startMinimizeButtonWatcher() {}
void WindowManager::startMasterBadgeInteraction() {}

}  // namespace mosaro
