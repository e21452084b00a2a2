// Command execution, window movement and focus navigation.
// (Minimal for now: each keeps the engine consistent while doing the least.)
#include "engine/WindowManager.hpp"

namespace mosaro {

void WindowManager::execute(const Command&) {}
void WindowManager::place(const WindowID&, const AXWindow&, const Rect&, const Rect&) {}
void WindowManager::moveFocusedWindowToEdge(Direction) {}
std::optional<WindowID> WindowManager::focusOrigin() const { return state->focused; }
std::map<WindowID, Rect> WindowManager::navigationFrames(const std::optional<WindowID>&) const { return currentFrames_; }

}  // namespace mosaro
