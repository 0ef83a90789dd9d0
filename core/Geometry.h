// The integer geometry every window, widget, drawing and layout cell is measured with, and the
// double vector beside it.
#pragma once

#include <cstdint>

namespace Tessik::Core {

struct C2DPoint
{
    std::int32_t x = 0;
    std::int32_t y = 0;

    C2DPoint() = default;
    C2DPoint(std::int32_t px, std::int32_t py) : x(px), y(py) {}
    bool operator==(const C2DPoint& other) const { return x == other.x && y == other.y; }
    bool operator!=(const C2DPoint& other) const { return !(*this == other); }
    C2DPoint& operator+=(const C2DPoint& offset)
    {
        x += offset.x;
        y += offset.y;
        return *this;
    }
    void Negate()
    {
        x = -x;
        y = -y;
    }
};

struct C2DSize
{
    std::int32_t width = 0;
    std::int32_t height = 0;

    C2DSize() = default;
    C2DSize(std::int32_t w, std::int32_t h) : width(w), height(h) {}
    bool operator==(const C2DSize& other) const { return width == other.width && height == other.height; }
    bool operator!=(const C2DSize& other) const { return !(*this == other); }
};

// Left and top edge and extent; the right edge x + width is exclusive.
struct C2DRectangle
{
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;

    C2DRectangle() = default;
    C2DRectangle(const C2DPoint& origin, const C2DSize& size)
        : x(origin.x), y(origin.y), width(size.width), height(size.height)
    {
    }
    C2DRectangle(std::int32_t px, std::int32_t py, std::int32_t w, std::int32_t h) : x(px), y(py), width(w), height(h)
    {
    }
    // From inclusive corners.
    C2DRectangle(const C2DPoint& topLeft, const C2DPoint& bottomRight)
        : x(topLeft.x), y(topLeft.y), width(bottomRight.x - topLeft.x + 1), height(bottomRight.y - topLeft.y + 1)
    {
    }
    bool operator==(const C2DRectangle& other) const
    {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }
    bool operator!=(const C2DRectangle& other) const { return !(*this == other); }

    // The overlap; disjoint rectangles give an empty one at the larger corner.
    static C2DRectangle Intersection(const C2DRectangle& a, const C2DRectangle& b);
    // Makes a negative extent positive by moving the edge.
    void Normalize();
    // Removes what the other covers when the rest is still a rectangle.
    void Exclude(const C2DRectangle& other);
};

struct C2DVector
{
    double x = 0.0;
    double y = 0.0;

    C2DVector() = default;
    C2DVector(double px, double py) : x(px), y(py) {}
    bool operator==(const C2DVector& other) const { return x == other.x && y == other.y; }
    bool operator!=(const C2DVector& other) const { return !(*this == other); }
};

// Corrects a drawing scale so that the size, scaled and rounded, matches the reference size scaled by
// the reference scale; the scale stays unchanged when the deciding side is 0.
double AdjustScaleToReference(double scale, double referenceScale, const C2DSize& size, const C2DSize& referenceSize);

} // namespace Tessik::Core
