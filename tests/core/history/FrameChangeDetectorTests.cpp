/*
 * Checks FrameChangeDetector::changedWindows on windows that are new in the second map or whose x,
 * y, width or height differs by more than 2.0. A difference of exactly 2.0 still counts as
 * unchanged, and a NaN on the earlier side counts as a change.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <unordered_map>
#include <vector>

#include "core/history/FrameChangeDetector.hpp"

namespace mosaro {
namespace {

TEST(FrameChangeDetector, ReportsNewAndMovedWindowsBeyondTheToleranceInIdentityOrder) {
    const double nan = std::nan("");
    const std::unordered_map<WindowID, Rect> before = {
        {"w1", {0, 0, 100, 100}},  {"w2", {0, 0, 100, 100}}, {"w3", {0, 0, 100, 100}},
        {"w4", {0, 0, 100, 100}},  {"w5", {0, 0, 100, 100}}, {"w6", {0, 0, 100, 100}},
        {"w9", {0, 0, 100, 100}},  {"w7", {nan, 0, 100, 100}}, {"gone", {0, 0, 1, 1}},
    };
    const std::unordered_map<WindowID, Rect> after = {
        {"w1", {2, -2, 102, 98}},   // every value exactly 2.0 off: no change
        {"w2", {2.5, 0, 100, 100}},  // x by 2.5
        {"w3", {0, -2.5, 100, 100}}, // y
        {"w4", {0, 0, 97, 100}},     // width
        {"w5", {0, 0, 100, 102.5}},  // height
        {"w6", {0, 0, 100, 100}},    // unchanged
        {"w7", {0, 0, 100, 100}},    // NaN before counts as a change
        {"w9", {10, 0, 100, 100}},
        {"w10", {0, 0, 100, 100}},   // new
    };
    // Results are sorted as strings, so w10 comes before w2. The window named gone exists only
    // before and is not reported, and an empty after map yields nothing.
    EXPECT_EQ(FrameChangeDetector::changedWindows(before, after),
              (std::vector<WindowID>{"w10", "w2", "w3", "w4", "w5", "w7", "w9"}));
    EXPECT_TRUE(FrameChangeDetector::changedWindows(before, {}).empty());
}

}  // namespace
}  // namespace mosaro
