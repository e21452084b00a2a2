#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "core/layout/DisplayAssignment.hpp"
#include "core/layout/SlotStabiliser.hpp"

namespace mosaro {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
const std::vector<Rect> kTwoDisplays{{0, 0, 1000, 800}, {1000, 0, 1000, 800}};

TEST(DisplayAssignmentTest, LargestOverlapThenNearestCentreEarlierDisplayOnTies) {
    struct Case {
        Rect frame;
        std::size_t display;
    };
    const Case cases[] = {
        {{900, 0, 300, 300}, 1},      // 100 × 300 on the first, 200 × 300 on the second
        {{900, 0, 200, 300}, 0},      // equal overlap
        {{2500, 100, 100, 100}, 1},   // no overlap: nearest centre
        {{1000, 0, 0, 0}, 0},         // empty frame on the border, equally far from both centres
        {{1000, 100, 50, 50}, 1},     // touching the first display's edge only
        {{-5000, -5000, 10, 10}, 0},  // far outside both
        {{kNaN, 0, 300, 300}, 0},     // a NaN frame overlaps nothing and is near nothing
        {{1500, 100, kNaN, kNaN}, 0},
        {{1e308, 1e308, 1e308, 1e308}, 0},  // distances overflow to infinity: none is smaller
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DisplayAssignment::displayIndex(c.frame, kTwoDisplays), c.display) << c.frame;
    }
    EXPECT_EQ(DisplayAssignment::displayIndex({500, 500, 10, 10}, {}), 0u);
}

TEST(DisplayAssignmentTest, DisplayWithNaNAreaNeverClaimsAFrame) {
    // Plain min/max arithmetic drops a NaN edge when it comes second and then reports an overlap.
    const std::vector<Rect> areas{{0, 0, kNaN, kNaN}, {1000, 0, 1000, 800}};
    EXPECT_EQ(DisplayAssignment::displayIndex({1100, 100, 200, 200}, areas), 1u);
    const std::vector<Rect> nanSecond{{0, 0, 100, 100}, {kNaN, 0, 5000, 5000}};
    EXPECT_EQ(DisplayAssignment::displayIndex({0, 0, 200, 200}, nanSecond), 0u);
}

TEST(DisplayAssignmentTest, GroupKeepsListOrderPerDisplayAndSendsFramelessWindowsToTheFirst) {
    const std::vector<WindowID> windows{"w1", "w2", "w3", "w4"};
    const FrameMap frames{{"w1", {1100, 0, 400, 400}}, {"w3", {10, 10, 400, 400}}, {"w4", {1500, 0, 400, 400}}};

    const auto grouped = DisplayAssignment::group(windows, frames, kTwoDisplays);
    const std::map<std::size_t, std::vector<WindowID>> expected{{0, {"w2", "w3"}}, {1, {"w1", "w4"}}};
    EXPECT_EQ(grouped, expected);

    const std::vector<Rect> one{{0, 0, 1000, 800}};
    const std::map<std::size_t, std::vector<WindowID>> all{{0, windows}};
    EXPECT_EQ(DisplayAssignment::group(windows, frames, one), all);

    EXPECT_TRUE(DisplayAssignment::group({}, frames, kTwoDisplays).empty());
    EXPECT_TRUE(DisplayAssignment::group({}, frames, one).empty());
    EXPECT_TRUE(DisplayAssignment::group(windows, frames, {}).empty());
}

// Slots of a two-column layout and of a three-column one.
const std::vector<Rect> kTwoSlots{{0, 0, 500, 800}, {500, 0, 500, 800}};
const std::vector<Rect> kThreeSlots{{0, 0, 300, 800}, {300, 0, 300, 800}, {600, 0, 300, 800}};

TEST(SlotStabiliserTest, EveryWindowTakesItsNearestSlot) {
    struct Case {
        std::string name;
        std::vector<WindowID> windows;
        FrameMap frames;
        std::vector<Rect> slots;
        bool pinFirst;
        std::vector<WindowID> expected;
    };
    const FrameMap swapped{{"A", {500, 0, 500, 800}}, {"B", {0, 0, 500, 800}}};
    const std::vector<Case> cases{
        {"swapped windows change places", {"A", "B"}, swapped, kTwoSlots, false, {"B", "A"}},
        {"the pinned master keeps slot 0", {"A", "B"}, swapped, kTwoSlots, true, {"A", "B"}},
        {"one window", {"A"}, {{"A", {500, 0, 1, 1}}}, {{0, 0, 1, 1}}, false, {"A"}},
        {"slot count differs", {"A", "B", "C"}, swapped, kTwoSlots, false, {"A", "B", "C"}},
        {"frameless window fills the gap",
         {"A", "B", "C"},
         {{"B", {610, 5, 10, 10}}, {"C", {5, 5, 10, 10}}},
         kThreeSlots,
         false,
         {"C", "A", "B"}},
        {"equal distance: the earlier window wins the slot",
         {"A", "B"},
         {{"A", {250, 0, 1, 1}}, {"B", {250, 0, 1, 1}}},
         kTwoSlots,
         false,
         {"A", "B"}},
        {"equal distance to two slots: the lower slot",
         {"A", "B"},
         {{"B", {250, 0, 1, 1}}},
         kTwoSlots,
         false,
         {"B", "A"}},
        {"pinned first window takes no part in the matching",
         {"A", "B", "C"},
         {{"A", {600, 0, 1, 1}}, {"B", {600, 0, 1, 1}}, {"C", {300, 0, 1, 1}}},
         kThreeSlots,
         true,
         {"A", "C", "B"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SlotStabiliser::order(c.windows, c.frames, c.slots, c.pinFirst), c.expected) << c.name;
    }
}

TEST(SlotStabiliserTest, NaNFramesAndSlotsTakeTheLeftoverPlaces) {
    // A NaN frame must not reach the sort as a NaN comparison (undefined behaviour there).
    const FrameMap frames{{"A", {kNaN, 0, 10, 10}}, {"B", {610, 5, 10, 10}}, {"C", {5, 5, 10, 10}}};
    EXPECT_EQ(SlotStabiliser::order({{"A", "B", "C"}}, frames, kThreeSlots, false),
              (std::vector<WindowID>{"C", "A", "B"}));

    // Many windows, half of them with NaN frames and some NaN slots: large enough for the
    // sort's unguarded partitioning, which an inconsistent comparator can run off the end of.
    std::vector<WindowID> windows;
    FrameMap many;
    std::vector<Rect> slots;
    for (int i = 0; i < 48; ++i) {
        windows.emplace_back("w" + std::to_string(i));
        many[windows.back()] = i % 2 ? Rect{kNaN, kNaN, 10, 10} : Rect{i * 10.0, 0, 10, 10};
        slots.push_back(i % 5 ? Rect{(47 - i) * 10.0, 0, 10, 10} : Rect{kNaN, 0, 10, 10});
    }
    auto result = SlotStabiliser::order(windows, many, slots, false);
    ASSERT_EQ(result.size(), windows.size());
    EXPECT_EQ(SlotStabiliser::order(windows, many, slots, false), result);  // deterministic
    std::sort(result.begin(), result.end());
    auto sortedInput = windows;
    std::sort(sortedInput.begin(), sortedInput.end());
    EXPECT_EQ(result, sortedInput);  // a permutation
}

}  // namespace
}  // namespace mosaro
