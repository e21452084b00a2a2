// Picking a size out of a client's _NET_WM_ICON property, and what a broken one yields.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/x11/NetWmIcon.hpp"

using mosaro::platform::x11::NetWmIcon;

namespace {

// A property with square pictures of the given sides, each filled with its side as pixel.
std::vector<std::uint32_t> property(std::initializer_list<std::uint32_t> sides) {
    // Each picture is laid out as width, height, then width times height pixels, so property({16})
    // yields 2 + 256 = 258 items.
    std::vector<std::uint32_t> items;
    for (auto side : sides) {
        items.push_back(side);
        items.push_back(side);
        items.insert(items.end(), static_cast<std::size_t>(side) * side, 0xff000000u | side);
    }
    return items;
}

}  // namespace

// With sides 16, 32 and 48, side 20 skips 16 and takes 32; asking 64 of 16 and 32 falls back to
// the largest, 32; side 0 takes 16.
TEST(NetWmIcon, PicksTheSmallestPictureNotBelowTheSideElseTheLargest) {
    struct Case {
        std::vector<std::uint32_t> items;
        int side;
        int expected;
    } cases[] = {
        {property({16, 32, 48}), 20, 32}, {property({48, 16, 32}), 32, 32}, {property({16, 32}), 64, 32},
        {property({16}), 1, 16},          {property({64, 16}), 0, 16},
    };
    for (const auto& c : cases) {
        auto icon = NetWmIcon::pick(c.items, c.side);
        ASSERT_TRUE(icon) << c.side;
        EXPECT_EQ(icon->width, c.expected) << c.side;
        EXPECT_EQ(icon->pixels.size(), static_cast<std::size_t>(c.expected * c.expected));
        // The first pixel's low byte is the side it was filled with, which proves which picture's
        // pixels came back.
        EXPECT_EQ(icon->pixels.front(), 0xff000000u | static_cast<std::uint32_t>(c.expected));
    }
}

TEST(NetWmIcon, BrokenPropertiesYieldTheCompletePicturesBeforeTheFault) {
    auto truncated = property({16, 32});
    truncated.resize(truncated.size() - 1);  // the 32 claims one pixel more than follows
    auto huge = property({16});
    // These sides claim far more pixels than follow, so only the picture before them counts.
    huge.insert(huge.end(), {0xffffffffu, 0xffffffffu, 1, 2, 3});
    auto zero = property({8});
    zero.insert(zero.end(), {0, 5});
    for (const auto& items : {truncated, huge, zero}) {
        auto icon = NetWmIcon::pick(items, 64);
        ASSERT_TRUE(icon);
        EXPECT_EQ(icon->width, items == zero ? 8 : 16);
    }
    // None holds one complete picture: a lone width, a 2 by 2 followed by three pixels, a 2000 by
    // 1 followed by one.
    for (const auto& items : {std::vector<std::uint32_t>{}, std::vector<std::uint32_t>{4}, std::vector<std::uint32_t>{2, 2, 1, 2, 3},
                              std::vector<std::uint32_t>{2000, 1, 0}})
        EXPECT_EQ(NetWmIcon::pick(items, 16), std::nullopt);
}

TEST(NetWmIcon, PixelsComePremultiplied) {
    const std::vector<std::uint32_t> items{2, 1, 0x80ff8000u, 0x00ffffffu};
    auto icon = NetWmIcon::pick(items, 2);
    ASSERT_TRUE(icon);
    // Alpha 0x80 scales each colour channel: ff becomes 80 and 80 becomes 40, and the transparent
    // pixel becomes all zero.
    EXPECT_EQ(icon->pixels, (std::vector<std::uint32_t>{0x80804000u, 0x00000000u}));
}
