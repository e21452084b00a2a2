#pragma once
// Small helpers shared by the layout tests.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/layout/LayoutEngine.hpp"

namespace mosaro::layouttest {

// "w1" … "wn".
inline std::vector<WindowID> ids(std::size_t n) {
    std::vector<WindowID> out;
    out.reserve(n);
    for (std::size_t i = 1; i <= n; ++i) out.emplace_back("w" + std::to_string(i));
    return out;
}

// Options without gaps, so frames come out exactly as the engine cut them.
inline LayoutOptions noGaps() {
    LayoutOptions o = LayoutOptions::defaults();
    o.gapsIn = 0;
    o.gapsOut = 0;
    return o;
}

// The frames in list order; a missing window gives the null rectangle (and fails).
inline std::vector<Rect> inOrder(const FrameMap& map, const std::vector<WindowID>& windows) {
    EXPECT_EQ(map.size(), windows.size());
    std::vector<Rect> out;
    for (const auto& id : windows) {
        const auto found = map.find(id);
        EXPECT_NE(found, map.end()) << "no frame for " << id;
        out.push_back(found == map.end() ? Rect::null() : found->second);
    }
    return out;
}

inline constexpr Rect kArea{0, 0, 1000, 800};

}  // namespace mosaro::layouttest
