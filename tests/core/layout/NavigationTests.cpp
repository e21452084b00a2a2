/*
 * Covers three pieces of navigation geometry. FocusNavigator picks the neighbouring window in a
 * direction from a frame map. DisplayHop picks the next display index with wraparound and maps a
 * window's frame onto another display. EdgeSlot finds the slot at a screen edge and reorders the
 * window list so a window moves into it. Each is checked with table cases, including NaN input and
 * ties.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/layout/DisplayHop.hpp"
#include "core/layout/EdgeSlot.hpp"
#include "core/layout/FocusNavigator.hpp"

namespace mosaro {
namespace {

// NaN coordinates check that unusable frames are never chosen and never match.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(FocusNavigatorTest, PrefersOverlappingWindowsThenTheConeNearestFirst) {
    struct Case {
        std::string name;
        FrameMap frames;  // "c" is the current window
        Direction direction;
        std::optional<WindowID> expected;
    };
    const Rect half{0, 0, 500, 800};
    const Rect small{0, 0, 100, 100};
    // For the cone case, c's centre is (50, 50). e's centre is 300 right and 500 down, outside 45
    // degrees, so it is dropped; g's is 600 right and 300 down, inside. A window overlapping c's
    // rows (h) still wins over g although it is further away.
    const std::vector<Case> cases{
        {"equal scores: first in reading order",
         {{"c", half}, {"d", {500, 400, 500, 400}}, {"b", {500, 0, 500, 400}}},
         Direction::right,
         "b"},
        {"outside the 45-degree cone is dropped",
         {{"c", small}, {"e", {300, 500, 100, 100}}, {"g", {600, 300, 100, 100}}},
         Direction::right,
         "g"},
        {"an overlapping window beats a nearer one in the cone",
         {{"c", small}, {"e", {300, 500, 100, 100}}, {"g", {600, 300, 100, 100}}, {"h", {2000, 50, 100, 100}}},
         Direction::right,
         "h"},
        {"nothing in that direction", {{"c", half}, {"b", {500, 0, 500, 800}}}, Direction::left, std::nullopt},
        {"level centre is never left or right",
         {{"c", small}, {"b", {0, 200, 100, 100}}},
         Direction::right,
         std::nullopt},
        {"up means smaller y", {{"c", {0, 400, 100, 100}}, {"b", {0, 0, 100, 100}}, {"d", {0, 800, 100, 100}}},
         Direction::up,
         "b"},
        {"down", {{"c", {0, 400, 100, 100}}, {"b", {0, 0, 100, 100}}, {"d", {0, 800, 100, 100}}},
         Direction::down,
         "d"},
        {"left picks the nearer of two overlapping",
         {{"c", {1000, 0, 100, 100}}, {"far", {0, 0, 100, 100}}, {"near", {500, 0, 100, 100}}},
         Direction::left,
         "near"},
        {"current window without a frame", {{"b", half}}, Direction::right, std::nullopt},
        {"NaN candidates never qualify",
         {{"c", small}, {"n", {kNaN, 0, 100, 100}}, {"m", {300, kNaN, 100, 100}}},
         Direction::right,
         std::nullopt},
        {"NaN current window finds nothing", {{"c", {kNaN, 0, 100, 100}}, {"b", {300, 0, 100, 100}}},
         Direction::right,
         std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FocusNavigator::neighbour("c", c.direction, c.frames), c.expected) << c.name;
    }
}

TEST(FocusNavigatorTest, IdenticalFramesGiveTheSameAnswerWhateverTheMapOrder) {
    // Two windows on the same spot tie in reading order; the answer must not depend on how
    // the hash map happens to iterate.
    FrameMap frames{{"c", {0, 0, 100, 100}}};
    // Every third window has a NaN frame and the rest share one rect, so many candidates tie
    // exactly.
    for (int i = 0; i < 40; ++i) {
        frames[WindowID("w" + std::to_string(i))] = i % 3 ? Rect{500, 0, 100, 100} : Rect{kNaN, kNaN, 1, 1};
    }
    EXPECT_EQ(FocusNavigator::neighbour("c", Direction::right, frames), WindowID("w1"));
    // Rebuilding with 1024 buckets changes the iteration order; the answer must not change with
    // it.
    FrameMap rehashed(frames.begin(), frames.end(), 1024);
    EXPECT_EQ(FocusNavigator::neighbour("c", Direction::right, rehashed), WindowID("w1"));
}

TEST(DisplayHopTest, TargetIndexWrapsAround) {
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    struct Case {
        std::int64_t from, count;
        bool reverse;
        std::optional<std::int64_t> expected;
    };
    // Forwards is from + 1 and backwards from − 1, both taken modulo count. A count of 1 or less
    // gives nothing. So −1 forwards of 3 gives 0, 3 backwards gives 2, and the int64 extremes must
    // wrap without overflow.
    const Case cases[] = {
        {2, 3, false, 0}, {0, 3, true, 2}, {0, 3, false, 1}, {1, 2, true, 0},
        {0, 1, false, std::nullopt}, {5, 1, true, std::nullopt}, {0, 0, false, std::nullopt},
        {0, -3, false, std::nullopt},
        // Out-of-range indices wrap like the modular rule and never overflow.
        {-1, 3, false, 0}, {3, 3, true, 2}, {kMax, 2, false, 0}, {kMin, 3, true, 0}, {kMax - 1, kMax, false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DisplayHop::targetIndex(c.from, c.count, c.reverse), c.expected)
            << c.from << " of " << c.count << (c.reverse ? " backwards" : " forwards");
    }
}

TEST(DisplayHopTest, FrameKeepsSizeWhereItFitsAndRelativePosition) {
    struct Case {
        Rect window, from, to, expected;
    };
    const Rect s{0, 0, 1000, 800};
    // Size is kept and clamped to the target, and the position keeps its share of the free space.
    // For the first case, x: 250 of 500 free maps to 750 of 1500 free, giving 1750; y: 100 of 400
    // maps to 200 of 800.
    const Case cases[] = {
        {{250, 100, 500, 400}, s, {1000, 0, 2000, 1200}, {1750, 200, 500, 400}},
        {{0, 0, 1000, 800}, s, {1000, 0, 2000, 1200}, {1000, 0, 1000, 800}},       // as wide as S
        {{0, 0, 1400, 900}, s, {1000, 0, 800, 600}, {1000, 0, 800, 600}},          // larger than both
        {{500, 400, 500, 400}, s, {-800, 0, 800, 600}, {-500, 200, 500, 400}},    // flush bottom-right
        {{-300, 900, 500, 400}, s, {1000, 0, 1000, 800}, {1000, 400, 500, 400}},   // outside S: clamped
        {{100.5, 0, 300.5, 100}, s, {1000, 0, 1000, 800}, {1101, 0, 301, 100}},    // rounded halves up
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DisplayHop::frame(c.window, c.from, c.to), c.expected) << c.window << " to " << c.to;
    }
    // Degenerate sources give a defined position rather than a division by zero.
    EXPECT_EQ(DisplayHop::frame({10, 10, 100, 100}, {0, 0, 0, 0}, {1000, 0, 1000, 800}),
              (Rect{1000, 0, 100, 100}));
    // A NaN x falls back to the target's left edge.
    EXPECT_EQ(DisplayHop::frame({kNaN, 10, 100, 100}, s, {1000, 0, 1000, 800}).x, 1000);
}

// The master layout's slots: master on the left, two stack slots on the right.
const std::vector<Rect> kMasterSlots{{12, 12, 537, 776}, {555, 12, 433, 385}, {555, 403, 433, 385}};

TEST(EdgeSlotTest, IndexOfTheEdgeSlot) {
    struct Case {
        Direction towards;
        std::vector<Rect> slots;
        bool reserved;
        std::optional<std::size_t> expected;
    };
    // Towards left, the slot with the smallest minX wins; towards right, the largest maxX. Ties go
    // to the upper slot, then to the lower index. Reserved leaves slot 0 out, and up or down has
    // no edge slot.
    const std::vector<Case> cases{
        {Direction::left, kMasterSlots, true, 1},    // same minX: the upper stack slot
        {Direction::left, kMasterSlots, false, 0},
        {Direction::right, kMasterSlots, false, 1},  // same maxX: the upper one
        {Direction::right, {{0, 400, 100, 10}, {0, 0, 100, 10}, {0, 0, 100, 10}}, false, 1},  // full tie: lower index
        {Direction::up, kMasterSlots, false, std::nullopt},
        {Direction::down, kMasterSlots, false, std::nullopt},
        {Direction::left, {{0, 0, 10, 10}}, true, std::nullopt},
        {Direction::left, {}, false, std::nullopt},
        {Direction::left, {{kNaN, 0, 10, 10}, {500, 0, 10, 10}}, false, 1},  // NaN never wins
        {Direction::right, {{0, 0, kNaN, 10}, {500, 0, 10, 10}}, false, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EdgeSlot::index(c.towards, c.slots, c.reserved), c.expected)
            << c.towards << " over " << c.slots.size() << " slots";
    }
}

TEST(EdgeSlotTest, OrderSwapsWithTheWindowInTheEdgeSlot) {
    const std::vector<WindowID> list{"m", "a", "b"};
    // With the master slot reserved, b swaps with a in the upper stack slot; without it, b swaps
    // with m in slot 0.
    EXPECT_EQ(EdgeSlot::order("b", Direction::left, list, kMasterSlots, true), (std::vector<WindowID>{"m", "b", "a"}));
    EXPECT_EQ(EdgeSlot::order("b", Direction::left, list, kMasterSlots, false), (std::vector<WindowID>{"b", "a", "m"}));
    EXPECT_FALSE(EdgeSlot::order("a", Direction::left, list, kMasterSlots, true));   // already there
    EXPECT_FALSE(EdgeSlot::order("x", Direction::left, list, kMasterSlots, true));   // not listed
    EXPECT_FALSE(EdgeSlot::order("b", Direction::up, list, kMasterSlots, true));     // no edge slot
    // The list and the slots must have the same length, or no order is returned.
    EXPECT_FALSE(EdgeSlot::order("b", Direction::left, {{"m", "b"}}, kMasterSlots, true));  // lengths differ
}

}  // namespace
}  // namespace mosaro
