#pragma once
// Moving a window to the next or previous display: which display that is, and where the
// window lands there (same size where it fits, same relative position).

#include <cstdint>
#include <optional>

#include "core/support/Geometry.hpp"

namespace mosaro {

struct DisplayHop {
    // The next display after `from` (the previous one with `reverse`), wrapping around.
    // Absent with fewer than two displays.
    static std::optional<std::int64_t> targetIndex(std::int64_t from, std::int64_t count, bool reverse);

    // The window frame carried from the source area to the target area: size capped by the
    // target, position keeping its relative place in the free room; rounded half away from zero.
    static Rect frame(const Rect& window, const Rect& from, const Rect& to);
};

}  // namespace mosaro
