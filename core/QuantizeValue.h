// Snaps a parameter value to what its type allows (0 boolean, 1 integer, 2 continuous, 3 two-state).
#pragma once

namespace Tessik::Math {

// Boolean and two-state: the maximum above the middle, else the minimum; integer: rounded half away
// from zero; other types unchanged.
double QuantizeValue(double value, double minimum, double maximum, int type);

} // namespace Tessik::Math
