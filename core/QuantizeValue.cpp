/*
 * Snaps by type code, without clamping rounded or unchanged values.
 */
#include "core/QuantizeValue.h"

#include <cmath>

namespace Tessik::Math {

double QuantizeValue(double value, double minimum, double maximum, int type)
{
    switch (type) {
    case 0:
    case 3:
        // With the range 0 to 10, exactly 5 gives 0 and 5.1 gives 10.
        return value - minimum > (maximum - minimum) * 0.5 ? maximum : minimum;
    case 1:
        return std::round(value);
    default:
        return value;
    }
}

} // namespace Tessik::Math
