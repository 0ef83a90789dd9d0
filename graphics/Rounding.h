// Pixel sizes from doubles round half away from zero, as the layout and DPI arithmetic do.
#pragma once

#include <cmath>

namespace Tessik::Graphics {

inline int RoundPixels(double value)
{
    return static_cast<int>(std::lround(value));
}

} // namespace Tessik::Graphics
