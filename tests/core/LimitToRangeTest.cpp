// The one range limit: the range between its two ends whichever way round they are given, NaN at its bottom.
#include "core/LimitToRange.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(LimitToRange, TableOfRangesAndValues)
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const struct
    {
        double value, min, max, expected;
    } cases[] = {
        {5, 0, 10, 5},
        {-1, 0, 10, 0},
        {11, 0, 10, 10},
        {kInf, 0, 10, 10},
        {-kInf, 0, 10, 0},
        {kNaN, 0, 10, 0},
        {kNaN, -120, 0, -120},
        // Reversed: the same range.
        {5, 10, 0, 5},
        {-1, 10, 0, 0},
        {11, 10, 0, 10},
        {kNaN, 10, 0, 0},
        // Empty.
        {3, 2, 2, 2},
        {kNaN, 2, 2, 2},
        // A NaN end counts as the other end.
        {-5, kNaN, 10, 10},
        {15, kNaN, 10, 10},
        {15, 0, kNaN, 0},
        {-5, 0, kNaN, 0},
        {kNaN, kNaN, 10, 10},
    };
    for (const auto& c : cases) {
        const double limited = Tessik::Math::LimitToRange(c.value, c.min, c.max);
        EXPECT_EQ(limited, c.expected) << c.value << " in " << c.min << " to " << c.max;
    }
    EXPECT_EQ(Tessik::Math::LimitToRange(4, kNaN, kNaN), 4);
}

} // namespace
