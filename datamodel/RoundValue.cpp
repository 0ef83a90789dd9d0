#include "datamodel/RoundValue.h"

#include <cmath>

namespace Tessik::Math {

double RoundValue(double value, int digits)
{
    // log10 of 0 or of an infinity cannot be cut to an integer: such values are left alone.
    if (value == 0 || !std::isfinite(value))
        return value;
    if (value < 0)
        return -RoundValue(-value, digits);
    if (digits <= 0)
        return std::floor(value + 0.5);
    const int k = digits - int(std::log10(value) + 1);
    const double scale = std::pow(10.0, k);
    const double rounded = std::floor(value * scale + 0.5) / scale;
    // Near the ends of the double range the scale overflows; the value itself is then the best answer.
    return std::isfinite(rounded) ? rounded : value;
}

} // namespace Tessik::Math
