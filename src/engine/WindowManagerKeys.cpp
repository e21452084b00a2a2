// The keyboard tap's callbacks, key-binding edits and shortcut capture.
// (Minimal for now: each keeps the engine consistent while doing the least.)
#include "engine/WindowManager.hpp"

namespace mosaro {

void WindowManager::startEventTap() {}
bool WindowManager::handleKey(KeyModifiers, std::uint16_t) { return false; }
void WindowManager::handleModifiers(KeyModifiers) {}
void WindowManager::updateKeyInterest() {}
void WindowManager::saveBinding(const ResolvedBinding&, KeyModifiers, std::uint16_t) {}
void WindowManager::resetBinding(const ResolvedBinding&) {}
void WindowManager::setCapturingShortcut(bool capturing) { isCapturingShortcut.set(capturing); }

}  // namespace mosaro
