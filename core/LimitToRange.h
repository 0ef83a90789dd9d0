// The one range limit of a parameter's value, shared by the data model, the plug-in's state and the host
// adapters: a range given the wrong way round is the same range, and NaN has a place in it.
#pragma once

#include <cmath>

namespace Tessik::Math {

// The value within the range between min and max, whichever of the two is larger. NaN counts as the bottom of
// the range; a NaN end counts as the other end.
inline double LimitToRange(double value, double min, double max)
{
    // fmin and fmax pass over a NaN argument.
    const double low = std::fmin(min, max);
    const double high = std::fmax(min, max);
    if (std::isnan(value))
        return low;
    if (value < low)
        return low;
    return value > high ? high : value;
}

} // namespace Tessik::Math
