#include "core/layout/DisplayHop.hpp"

#include <algorithm>
#include <cmath>

namespace mosaro {

std::optional<std::int64_t> DisplayHop::targetIndex(std::int64_t from, std::int64_t count, bool reverse) {
    if (count < 2) return std::nullopt;
    // Reduce first so that no step can overflow, whatever index the caller passes.
    std::int64_t position = from % count;
    if (position < 0) position += count;
    if (reverse) return position == 0 ? count - 1 : position - 1;
    return position == count - 1 ? 0 : position + 1;
}

namespace {

// Where the window's leading edge sits in the room the source leaves it, 0…1; 0 when the
// window fills (or overfills) the source or the value is not a number.
double relativePosition(double windowMin, double windowLength, double sourceMin, double sourceLength) {
    const double room = sourceLength - windowLength;
    if (!(room > 0)) return 0;
    const double r = (windowMin - sourceMin) / room;
    if (std::isnan(r)) return 0;
    return std::clamp(r, 0.0, 1.0);
}

}  // namespace

Rect DisplayHop::frame(const Rect& window, const Rect& from, const Rect& to) {
    const double width = std::min(to.width, window.width);
    const double height = std::min(to.height, window.height);
    const double rx = relativePosition(window.minX(), window.width, from.minX(), from.width);
    const double ry = relativePosition(window.minY(), window.height, from.minY(), from.height);
    const double x = to.minX() + rx * (to.width - width);
    const double y = to.minY() + ry * (to.height - height);
    return roundedRect({x, y, width, height});
}

}  // namespace mosaro
