/*
 * Compares rectangles by their edges, with right and bottom exclusive, and fits one drawing scale
 * to another. Intersection builds a new rectangle, while Normalize and Exclude change their own.
 * Neither Intersection nor Exclude turns a negative extent round, so call Normalize before them.
 */
#include "core/Geometry.h"

#include <algorithm>

namespace Tessik::Core {

namespace {

std::int32_t RoundHalfAway(double value)
{
    // The cast cuts toward zero, so the half goes on away from zero first: 2.5 gives 3 and -2.5
    // gives -3.
    return static_cast<std::int32_t>(value >= 0.0 ? value + 0.5 : value - 0.5);
}

} // namespace

C2DRectangle C2DRectangle::Intersection(const C2DRectangle& a, const C2DRectangle& b)
{
    C2DRectangle result;
    result.x = std::max(a.x, b.x);
    result.y = std::max(a.y, b.y);
    result.width = std::max(0, std::min(a.x + a.width, b.x + b.width) - result.x);
    result.height = std::max(0, std::min(a.y + a.height, b.y + b.height) - result.y);
    return result;
}

void C2DRectangle::Normalize()
{
    if (width < 0) {
        x += width;
        width = -width;
    }
    if (height < 0) {
        y += height;
        height = -height;
    }
}

void C2DRectangle::Exclude(const C2DRectangle& other)
{
    const std::int32_t right = x + width;
    const std::int32_t bottom = y + height;
    const std::int32_t otherRight = other.x + other.width;
    const std::int32_t otherBottom = other.y + other.height;
    const bool spansWidth = other.x <= x && otherRight >= right;
    const bool spansHeight = other.y <= y && otherBottom >= bottom;
    if (!spansWidth && spansHeight) {
        if (x < other.x && otherRight >= right) {
            width = other.x - x;
        } else if (x >= other.x && otherRight > x) {
            // Width needs the old x, so it changes first: x 10 and width 20 against an otherRight
            // of 15 leave width 15 at x 15.
            width -= otherRight - x;
            x = otherRight;
        }
    } else if (spansWidth) {
        if (y < other.y && otherBottom >= bottom) {
            height = other.y - y;
        } else if (y >= other.y && otherBottom > y) {
            height -= otherBottom - y;
            y = otherBottom;
        }
    }
    width = std::max(width, 0);
    // Full cover ends in the height branch and can overshoot: height 10 under a cover reaching 12
    // gives -2, raised to 0.
    height = std::max(height, 0);
}

double AdjustScaleToReference(double scale, double referenceScale, const C2DSize& size, const C2DSize& referenceSize)
{
    if (referenceSize.width == 0 || referenceSize.height == 0)
        return scale;
    const std::int32_t w1 = RoundHalfAway(referenceSize.width * referenceScale);
    const std::int32_t h1 = RoundHalfAway(referenceSize.height * referenceScale);
    const std::int32_t w2 = RoundHalfAway(size.width * scale);
    const std::int32_t h2 = RoundHalfAway(size.height * scale);
    if (w1 == w2 && h1 == h2)
        return scale;
    // The longer side alone decides, the height when both are equal: w1 of 150 over a width of 101
    // gives about 1.485.
    if (size.width > size.height)
        return size.width == 0 ? scale : static_cast<double>(w1) / size.width;
    return size.height == 0 ? scale : static_cast<double>(h1) / size.height;
}

} // namespace Tessik::Core
