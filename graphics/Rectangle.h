// A rectangle of any coordinate type as origin and extent: what the drawing surface answers for clip
// extents and clip rectangles in user units.
#pragma once

namespace Tessik::Geometry {

template <class T>
struct Rectangle
{
    T x{};
    T y{};
    T width{};
    T height{};

    Rectangle() = default;
    Rectangle(T px, T py, T w, T h) : x(px), y(py), width(w), height(h) {}
    bool operator==(const Rectangle& other) const = default;
};

} // namespace Tessik::Geometry
