// Rounding of a parameter value to a number of significant digits, used by the value texts.
#pragma once

namespace Tessik::Math {

// Rounds the magnitude and puts the sign back. digits of 0 or less rounds to the nearest integer; zero and
// values that are not finite come back unchanged.
double RoundValue(double value, int digits);

} // namespace Tessik::Math
