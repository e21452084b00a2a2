// The layout pass.
// (Minimal for now: each keeps the engine consistent while doing the least.)
#include "engine/WindowManager.hpp"

namespace mosaro {

void WindowManager::applyLayout(std::optional<Axis>, bool) {}
std::optional<std::int64_t> WindowManager::focusedIndex(const std::vector<WindowID>& within) const {
    if (!state->focused) return std::nullopt;
    for (std::size_t i = 0; i < within.size(); ++i)
        if (within[i] == *state->focused) return static_cast<std::int64_t>(i);
    return std::nullopt;
}

}  // namespace mosaro
