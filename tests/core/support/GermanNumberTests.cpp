/*
 * Tests for the German number text helpers. decimal writes a fixed number of places with a comma
 * and no digit grouping, rounding half to even on the shortest written form of the double. number
 * keeps at most two places and drops trailing zeros, rounded goes half away from zero, and
 * truncated cuts toward zero. NaN and the infinities come out as NaN, ∞ and -∞.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "core/support/GermanNumber.hpp"

namespace mosaro {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

TEST(GermanNumber, DecimalRoundsTheWrittenValueHalfToEven) {
    struct Case {
        double value;
        int places;
        std::string text;
    };
    // At three places the tie rule shows twice: 0.0005 keeps the even 0 and gives 0,000, while
    // 0.0015 goes up to the even 2. 9.995 carries into a new leading digit.
    const std::vector<Case> cases = {
        {1.77777, 2, "1,78"},
        {27.0, 1, "27,0"},
        {1234.5, 1, "1234,5"},
        {1234567.0, 0, "1234567"},  // no grouping
        {2.675, 2, "2,68"},         // binary value is 2.67499999…, the written one a tie
        {0.125, 2, "0,12"},         // tie to even: down
        {0.375, 2, "0,38"},         // tie to even: up
        {2.5, 0, "2"},
        {3.5, 0, "4"},
        {0.1251, 2, "0,13"},  // beyond the half: up
        {9.995, 2, "10,00"},  // carry into a new digit
        {99.96, 1, "100,0"},
        {0.0004, 3, "0,000"},
        {0.0005, 3, "0,000"},
        {0.0015, 3, "0,002"},
        {1e-7, 2, "0,00"},
        {1e21, 0, "1000000000000000000000"},
        {1.5e-5, 6, "0,000015"},
        {-1.25, 1, "-1,2"},
        {-0.001, 2, "0,00"},  // no sign on a zero result
        {-0.0, 1, "0,0"},
        {0.0, 0, "0"},
        {5.0, -3, "5"},  // negative places mean none
        {std::numeric_limits<double>::quiet_NaN(), 2, "NaN"},
        {inf, 2, "∞"},
        {-inf, 1, "-∞"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(germanNumber::decimal(c.value, c.places), c.text) << c.value << " places " << c.places;
    }
}

TEST(GermanNumber, NumberDropsTrailingZerosAndWholeNumbersRound) {
    const std::vector<std::pair<double, std::string>> numbers = {
        {60.0, "60"}, {59.94, "59,94"}, {1.5, "1,5"}, {119.8801, "119,88"}, {2.0, "2"},
        {0.001, "0"}, {-0.001, "0"},    {-2.5, "-2,5"}, {100.999, "101"},
    };
    for (const auto& [value, text] : numbers) EXPECT_EQ(germanNumber::number(value), text) << value;

    // The same 2.5 that decimal writes as 2 at zero places becomes 3 here, and -0.4 gives 0
    // without a minus sign.
    const std::vector<std::pair<double, std::string>> rounded = {
        {2.5, "3"}, {-2.5, "-3"}, {89.6, "90"}, {0.4, "0"}, {-0.4, "0"}, {inf, "∞"},
    };
    for (const auto& [value, text] : rounded) EXPECT_EQ(germanNumber::rounded(value), text) << value;

    // Truncation drops the fraction toward zero, so -2.9 gives -2 rather than -3.
    const std::vector<std::pair<double, std::string>> truncated = {
        {1440.9, "1440"}, {-2.9, "-2"}, {0.7, "0"}, {std::numeric_limits<double>::quiet_NaN(), "NaN"},
    };
    for (const auto& [value, text] : truncated) EXPECT_EQ(germanNumber::truncated(value), text) << value;
}

}  // namespace
}  // namespace mosaro
