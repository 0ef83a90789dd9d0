// Snaps a parameter value to what its type allows (0 boolean, 1 integer, 2 continuous, 3 two-state).
#pragma once

namespace Tessik::Math {

// Boolean and two-state: the maximum above the middle, else the minimum; integer: rounded half away
// from zero; other types unchanged.
double QuantizeValue(double value, double minimum, double maximum, int type);
// Whether QuantizeValue changes values of the type at all: the continuous types keep every value.
inline bool QuantizesValues(int type)
{
    return type == 0 || type == 1 || type == 3;
}

} // namespace Tessik::Math
