/*
 * Checks the geometry value types and two number helpers, mostly through tables of inputs and
 * exact results. A rectangle is written as x, y, width and height. Intersection returns a new
 * rectangle, while Normalize and Exclude change the one they are called on, so the exclusion test
 * works on a copy.
 */
#include "core/Geometry.h"
#include "core/QuantizeValue.h"

#include <gtest/gtest.h>

using namespace Tessik::Core;

TEST(GeometryTest, RectangleConstructionAndNormalisation)
{
    // Both corners belong to the rectangle, so equal ones give 2 - 2 + 1 = 1 in each direction.
    const C2DRectangle corners(C2DPoint(2, 3), C2DPoint(2, 3));
    EXPECT_EQ(corners, C2DRectangle(2, 3, 1, 1));
    C2DRectangle negative(10, 5, -4, -2);
    negative.Normalize();
    EXPECT_EQ(negative, C2DRectangle(6, 3, 4, 2));
    C2DPoint point(1, 2);
    point += C2DPoint(3, 4);
    point.Negate();
    EXPECT_EQ(point, C2DPoint(-4, -6));
    EXPECT_TRUE(C2DSize(1, 2) != C2DSize(1, 3));
}

TEST(GeometryTest, Intersection)
{
    const struct
    {
        C2DRectangle a, b, expected;
    } cases[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}},
        {{0, 0, 10, 10}, {10, 0, 5, 5}, {10, 0, 0, 5}},   // touching edges
        {{0, 0, 10, 10}, {20, 30, 5, 5}, {20, 30, 0, 0}}, // disjoint: empty at the larger corner
    };
    for (const auto& c : cases)
        EXPECT_EQ(C2DRectangle::Intersection(c.a, c.b), c.expected);
}

TEST(GeometryTest, ExcludeCutsOnlyWhenARectangleRemains)
{
    // A cut needs the other rectangle to span this one fully in one direction, or the rest would
    // not be a single rectangle. In the last case the top moves to the other's end, -1 + 20 = 19,
    // and the height stops at 0.
    const struct
    {
        C2DRectangle rect, other, expected;
    } cases[] = {
        {{0, 0, 10, 10}, {6, -1, 10, 20}, {0, 0, 6, 10}},   // covers the right part
        {{0, 0, 10, 10}, {-5, 0, 8, 10}, {3, 0, 7, 10}},    // covers the left part
        {{0, 0, 10, 10}, {0, 4, 10, 20}, {0, 0, 10, 4}},    // covers the bottom part
        {{0, 0, 10, 10}, {-1, -1, 12, 5}, {0, 4, 10, 6}},   // covers the top part
        {{0, 0, 10, 10}, {3, 3, 2, 2}, {0, 0, 10, 10}},     // a hole: unchanged
        {{0, 0, 10, 10}, {-1, -1, 20, 20}, {0, 19, 10, 0}}, // covered completely
    };
    for (const auto& c : cases) {
        C2DRectangle rect = c.rect;
        rect.Exclude(c.other);
        EXPECT_EQ(rect, c.expected) << c.other.x << "," << c.other.y;
    }
}

TEST(GeometryTest, AdjustScaleToReference)
{
    // 101 * 1.25 is 126.25, close to the reference 126, and the ratio of the widths replaces the
    // scale. A width further off, such as 130 against 125 below, leaves the scale alone.
    EXPECT_DOUBLE_EQ(AdjustScaleToReference(1.25, 1.0, {101, 50}, {126, 60}), 126.0 / 101.0);
    EXPECT_DOUBLE_EQ(AdjustScaleToReference(1.25, 1.0, {100, 50}, {125, 63}), 1.25);
    EXPECT_DOUBLE_EQ(AdjustScaleToReference(1.25, 1.0, {100, 100}, {130, 125}), 1.25);
    EXPECT_DOUBLE_EQ(AdjustScaleToReference(1.5, 1.0, {100, 100}, {0, 125}), 1.5);
    EXPECT_DOUBLE_EQ(AdjustScaleToReference(1.5, 1.0, {0, 0}, {10, 10}), 1.5); // no division by 0
}

TEST(GeometryTest, QuantizeValueByParameterType)
{
    using Tessik::Math::QuantizeValue;
    // Type 0 picks one of the ends and needs more than the middle for the upper one; type 1 rounds
    // halves away from zero; types 2 and 9 leave 0.37 as it is.
    const struct
    {
        double value, minimum, maximum;
        int type;
        double expected;
    } cases[] = {
        {0.5, 0, 1, 0, 0},    {0.51, 0, 1, 0, 1}, {0.51, 0, 1, 3, 1},    {2.5, 0, 5, 1, 3},
        {-2.5, -5, 5, 1, -3}, {0.0, 0, 5, 1, 0},  {0.37, 0, 1, 2, 0.37}, {0.37, 0, 1, 9, 0.37},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(QuantizeValue(c.value, c.minimum, c.maximum, c.type), c.expected)
            << c.value << " type " << c.type;
}
