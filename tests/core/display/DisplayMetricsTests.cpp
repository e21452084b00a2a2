/*
 * Tests DisplayMetrics' pure helpers: the three manufacturer letters and hex form of a vendor
 * number, the edges a visible frame leaves reserved, the diagonal and pixel density from
 * millimetres, and aspect-ratio labels, plus DisplayModeDescriptor::isHiDPI. Each helper gives
 * nullopt or zero for input it cannot use instead of a misleading number.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/display/DisplayDetails.hpp"
#include "core/display/DisplayMetrics.hpp"

namespace mosaro {
namespace {

// The letters are packed as (first << 10) | (second << 5) | third, with 1 for A through 26 for Z.
// 1552 = 1024 + 512 + 16 gives 1, 16, 16, which is APP, and 27482 = 26·1024 + 26·32 + 26 gives
// ZZZ. A letter field of 0 or above 26 gives nullopt, as do 40000 and 0xFFFFFFFF.
TEST(DisplayMetrics, ManufacturerCodeUnpacksThreeLetters) {
    const std::vector<std::pair<std::uint32_t, std::optional<std::string>>> cases = {
        {1552, "APP"},
        {4268, "DEL"},
        {1057, "AAA"},
        {27482, "ZZZ"},
        {0, std::nullopt},
        {1023, std::nullopt},
        {1024, std::nullopt},  // A followed by two zero letters
        {27648, std::nullopt},
        {40000, std::nullopt},
        {0xFFFFFFFF, std::nullopt},
        {(1u << 10) | (27u << 5) | 1u, std::nullopt},  // middle letter 27
        {(1u << 10) | (31u << 5) | 1u, std::nullopt},
        {(1u << 10) | (1u << 5) | 28u, std::nullopt},  // last letter 28
        {(1u << 10) | (1u << 5) | 30u, std::nullopt},
        {(26u << 10) | (1u << 5) | 26u, "ZAZ"},
    };
    for (const auto& [vendor, code] : cases) {
        EXPECT_EQ(DisplayMetrics::manufacturerCode(vendor), code) << vendor;
    }
}

TEST(DisplayMetrics, HexWritesUpperCaseWithoutLeadingZeros) {
    EXPECT_EQ(DisplayMetrics::hex(1552), "0x610");
    EXPECT_EQ(DisplayMetrics::hex(0), "0x0");
    EXPECT_EQ(DisplayMetrics::hex(15), "0xF");
    EXPECT_EQ(DisplayMetrics::hex(0xFFFFFFFF), "0xFFFFFFFF");
}

// E lists top, bottom, left and right, each the gap between the frame and the visible frame on
// that side, floored at zero. In the first case the top is 70 and the bottom is 900 − 70 − 805 =
// 25.
TEST(DisplayMetrics, ReservedEdgesAreNeverNegative) {
    using E = DisplayMetrics::ReservedEdges;
    // y down: a panel of 70 at the top and one of 25 at the bottom.
    EXPECT_EQ(DisplayMetrics::reservedEdges({0, 0, 1440, 900}, {0, 70, 1440, 805}), (E{70, 25, 0, 0}));
    EXPECT_EQ(DisplayMetrics::reservedEdges({0, 0, 1440, 900}, {0, 0, 1440, 900}), (E{0, 0, 0, 0}));
    // A panel on the left and one at the bottom of a screen left of the primary.
    EXPECT_EQ(DisplayMetrics::reservedEdges({-1920, 0, 1920, 1080}, {-1856, 0, 1856, 1055}), (E{0, 25, 64, 0}));
    // A visible frame larger than the frame on every side.
    EXPECT_EQ(DisplayMetrics::reservedEdges({0, 0, 100, 100}, {-10, -10, 120, 120}), (E{0, 0, 0, 0}));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN edges count as zero.
    EXPECT_EQ(DisplayMetrics::reservedEdges({0, 0, 100, 100}, {nan, nan, nan, nan}), (E{0, 0, 0, 0}));
}

// The diagonal is sqrt(597.7² + 336.2²) ≈ 685.8 mm, and 685.8 / 25.4 ≈ 27.0 inches. The density is
// 5120 px over 597.7 / 25.4 ≈ 23.53 in, about 217.6 ppi. Zero, negative, NaN or infinite sizes
// give nullopt.
TEST(DisplayMetrics, DiagonalAndPixelDensityNeedPositiveInputs) {
    const auto diagonal = DisplayMetrics::diagonalInches({597.7, 336.2});
    ASSERT_TRUE(diagonal);
    EXPECT_NEAR(*diagonal, 27.0, 0.05);
    EXPECT_EQ(DisplayMetrics::diagonalInches({0, 336.2}), std::nullopt);
    EXPECT_EQ(DisplayMetrics::diagonalInches({597.7, -1}), std::nullopt);
    EXPECT_EQ(DisplayMetrics::diagonalInches({std::numeric_limits<double>::quiet_NaN(), 1}), std::nullopt);
    EXPECT_EQ(DisplayMetrics::diagonalInches({std::numeric_limits<double>::infinity(), 1}), std::nullopt);

    const auto ppi = DisplayMetrics::pixelsPerInch(5120, 597.7);
    ASSERT_TRUE(ppi);
    EXPECT_NEAR(*ppi, 217.6, 0.1);
    EXPECT_EQ(DisplayMetrics::pixelsPerInch(0, 597.7), std::nullopt);
    EXPECT_EQ(DisplayMetrics::pixelsPerInch(-5, 597.7), std::nullopt);
    EXPECT_EQ(DisplayMetrics::pixelsPerInch(5120, 0), std::nullopt);
    // The smallest denormal width is positive but still gives nullopt, because the density would
    // overflow to infinity.
    EXPECT_EQ(DisplayMetrics::pixelsPerInch(5120, std::numeric_limits<double>::denorm_min()), std::nullopt);
}

// Ratios near a common shape get its name, so 3440 × 1440, 2560 × 1080 and 5120 × 2160 all read
// 21:9. Other ratios put the longer side over the shorter to two decimals with a comma, with 1 on
// the shorter side: 1000 × 900 gives 1,11:1 and 900 × 1000 gives 1:1,11. INT64_MAX passes through
// double, which prints as 9223372036854776000.
TEST(DisplayMetrics, AspectRatioLabels) {
    struct Case {
        std::int64_t width;
        std::int64_t height;
        std::optional<std::string> label;
    };
    const std::vector<Case> cases = {
        {1920, 1080, "16:9"},   {1080, 1920, "9:16"},   {2560, 1600, "16:10"}, {1600, 2560, "10:16"},
        {3440, 1440, "21:9"},   {2560, 1080, "21:9"},   {5120, 2160, "21:9"},  {5120, 1440, "32:9"},
        {3000, 2000, "3:2"},    {2000, 3000, "2:3"},    {1024, 768, "4:3"},    {1280, 1024, "5:4"},
        {1024, 1024, "1:1"},    {1000, 900, "1,11:1"},  {900, 1000, "1:1,11"}, {3024, 1964, "1,54:1"},
        {0, 1080, std::nullopt}, {1920, 0, std::nullopt}, {-1920, 1080, std::nullopt},
        {std::numeric_limits<std::int64_t>::max(), 1, "9223372036854776000,00:1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DisplayMetrics::aspectRatio(c.width, c.height), c.label) << c.width << "x" << c.height;
    }
}

// HiDPI is judged by comparing widths only. Doubling just the pixel height does not qualify, nor
// does a pixel width below the point width.
TEST(DisplayModeDescriptor, HiDPIComparesWidthsOnly) {
    EXPECT_TRUE((DisplayModeDescriptor{1512, 982, 3024, 1964, 120}).isHiDPI());
    EXPECT_FALSE((DisplayModeDescriptor{1920, 1080, 1920, 2160, 60}).isHiDPI());
    EXPECT_FALSE((DisplayModeDescriptor{1920, 1080, 1280, 720, 60}).isHiDPI());
}

}  // namespace
}  // namespace mosaro
