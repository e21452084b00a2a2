#pragma once
// The engine's supervision tick, run at the moment the test chooses instead of when its timer
// comes round.

#include "engine/WindowManager.hpp"

namespace mosaro {
struct LayoutTestAccess {
    static void tick(WindowManager& e) { e.supervisionTick(); }
};
}  // namespace mosaro
