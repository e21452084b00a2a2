#pragma once
// One display mode: its size in points and pixels and its refresh rate.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>

#include "core/support/HashCombine.hpp"

namespace mosaro {

struct DisplayModeDescriptor {
    std::int64_t pointWidth = 0;
    std::int64_t pointHeight = 0;
    std::int64_t pixelWidth = 0;
    std::int64_t pixelHeight = 0;
    // In hertz; 0 when the platform reports none.
    double refreshRate = 0;

    // More pixels than points across.
    bool isHiDPI() const { return pointWidth < pixelWidth; }

    bool operator==(const DisplayModeDescriptor&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const DisplayModeDescriptor& m) {
    return os << "Mode(" << m.pointWidth << "x" << m.pointHeight << " pt, " << m.pixelWidth << "x" << m.pixelHeight
              << " px, " << m.refreshRate << " Hz)";
}

}  // namespace mosaro

template <>
struct std::hash<mosaro::DisplayModeDescriptor> {
    std::size_t operator()(const mosaro::DisplayModeDescriptor& m) const noexcept {
        return mosaro::hashing::hashOf(m.pointWidth, m.pointHeight, m.pixelWidth, m.pixelHeight, m.refreshRate);
    }
};
