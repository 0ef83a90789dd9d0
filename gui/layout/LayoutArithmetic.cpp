/*
 * Converts doubles to int with defined results: rounding shifts by half and then truncates, and
 * truncation clamps before it casts.
 */
#include "gui/layout/LayoutArithmetic.h"

#include <limits>

namespace Tessik::Layout {

int TruncateTowardZero(double value)
{
    // NaN alone differs from itself.
    if (value != value)
        return 0;
    if (value >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

int RoundHalfAway(double value)
{
    return TruncateTowardZero(value >= 0.0 ? value + 0.5 : value - 0.5);
}

} // namespace Tessik::Layout
