// An RGB colour as skins and drawers pass it around: three bytes, red first.
#pragma once

namespace Tessik::Core {

class CColor
{
public:
    constexpr CColor() = default;
    constexpr CColor(unsigned char red, unsigned char green, unsigned char blue) : r(red), g(green), b(blue) {}

    constexpr bool operator==(const CColor& other) const = default;

    unsigned char r = 0;
    unsigned char g = 0;
    unsigned char b = 0;
};

} // namespace Tessik::Core
