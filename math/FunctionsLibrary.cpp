/*
 * Computes the plain functions of one or two doubles and a range normalisation. The functions keep
 * no state between calls and share only three logarithms computed during static initialisation.
 * Logical kinds answer 1 or 0, and the helpers give defined results where a direct conversion to
 * an integer would be undefined.
 */
#include "math/FunctionsLibrary.h"

#include <cmath>
#include <cstdint>

#include "math/Functions.h"

namespace Tessik::Math::FunctionsLibrary {

namespace {

// The sign factor of the symmetric kinds: NaN counts as negative.
double Sign(double v)
{
    return v >= 0.0 ? 1.0 : -1.0;
}

// Truncation with the results of the hardware conversion: out of range and NaN give the lowest value.
int64_t TruncateToInt64(double v)
{
    // The upper bound is exclusive because 2^63 does not fit the type. NaN fails both comparisons
    // and so never reaches the cast.
    if (v >= -9223372036854775808.0 && v < 9223372036854775808.0)
        return static_cast<int64_t>(v);
    return INT64_MIN;
}

int32_t TruncateToInt32(double v)
{
    // The lower bound lies one below the smallest integer because the cast cuts toward zero:
    // -2147483648.5 still converts to -2147483648.
    if (v > -2147483649.0 && v < 2147483648.0)
        return static_cast<int32_t>(v);
    return INT32_MIN;
}

// The integer next to x in the direction; x itself when integral, beyond the 64-bit range, infinite or NaN.
double IntegerToward(double x, int direction)
{
    // Written as a negated test so that NaN also returns here, before the cast.
    if (!(std::fabs(x) < 9223372036854775808.0))
        return x;
    const int64_t t = static_cast<int64_t>(x);
    const double truncated = static_cast<double>(t);
    if (truncated == x)
        return x;
    // Truncation has already moved toward zero, so a step is needed on one side only: -2.5 becomes
    // -2, which is the ceiling, while the floor takes one more step to -3.
    if (direction > 0 ? truncated < x : truncated > x)
        return static_cast<double>(t + direction);
    return truncated;
}

// Set during static initialisation, so the functions that use these must not be called from
// another file's static initialisers.
const double kLn11 = std::log(11.0);
const double kLn101 = std::log(101.0);
const double kLn1001 = std::log(1001.0);

} // namespace

double Abs(double x)
{
    return std::fabs(x);
}

double Ceil(double x)
{
    return IntegerToward(x, +1);
}
double Cos(double x)
{
    return std::cos(x);
}
double Cosh(double x)
{
    return std::cosh(x);
}
double Exp(double x)
{
    return std::exp(x);
}

double Floor(double x)
{
    return IntegerToward(x, -1);
}

// Amplitude decibels: 20 gives 10^1 = 10, and TodB turns 10 back into 20.
double FromdB(double x)
{
    return std::pow(10.0, x * 0.05);
}
double Identity(double x)
{
    return x;
}
double Log(double x)
{
    return std::log(x);
}
double Negate(double x)
{
    return -x;
}
// This is 2^x - 1, which maps 0 to 0 and 1 to 1; NormLog is its inverse.
double NormExp(double x)
{
    return std::exp(x * 0.6931471805599453) - 1.0;
}
double NormExp1(double x)
{
    // 11^x runs from 1 to 11 over [0, 1], so subtracting 1 and scaling by 0.1 brings it back to
    // [0, 1]. The next two do the same with 101 and 1001.
    return (std::exp(x * kLn11) - 1.0) * 0.1;
}
double NormExp2(double x)
{
    return (std::exp(x * kLn101) - 1.0) * 0.01;
}
double NormExp3(double x)
{
    return (std::exp(x * kLn1001) - 1.0) * 0.001;
}
double NormLog(double x)
{
    return std::log(x + 1.0) * 1.4426950408889634;
}
double NormLog1(double x)
{
    return std::log(10.0 * x + 1.0) / kLn11;
}
double NormLog2(double x)
{
    return std::log(100.0 * x + 1.0) / kLn101;
}
double NormLog3(double x)
{
    return std::log(1000.0 * x + 1.0) / kLn1001;
}

double NormSymSquare(double x)
{
    const double d = x - 0.5;
    // Squares the distance from the centre and keeps its side: 0.75 gives 0.5 + 2 * 0.0625 =
    // 0.625, and 0.25 gives 0.375.
    return 0.5 + 2.0 * Sign(d) * d * d;
}

double NormSymSquareRoot(double x)
{
    const double d = (x - 0.5) * 0.5;
    const double s = Sign(d);
    // Multiplying by the sign makes the root's argument non-negative. This undoes NormSymSquare:
    // 0.625 gives d = 0.0625, root 0.25, result 0.75.
    return 0.5 + s * std::sqrt(s * d);
}

double Not(double x)
{
    return IsTrue(x) ? 0.0 : 1.0;
}

double Round(double x)
{
    // Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
    return static_cast<double>(TruncateToInt32(x > 0.0 ? x + 0.5 : x - 0.5));
}

double SignedSquare(double x)
{
    return Sign(x) * x * x;
}

double SignedSquareRoot(double x)
{
    const double s = Sign(x);
    return s * std::sqrt(s * x);
}

double Sin(double x)
{
    return std::sin(x);
}
double Sinh(double x)
{
    return std::sinh(x);
}
double Square(double x)
{
    return x * x;
}
double SquareRoot(double x)
{
    // Negative input and NaN give 0 instead of NaN.
    return x > 0.0 ? std::sqrt(x) : 0.0;
}
double Tan(double x)
{
    return std::tan(x);
}
double Tanh(double x)
{
    return std::tanh(x);
}
double TodB(double x)
{
    return 20.0 * std::log10(x);
}

double And(double x, double y)
{
    return IsTrue(x) && IsTrue(y) ? 1.0 : 0.0;
}
double Average(double x, double y)
{
    return (x + y) * 0.5;
}

double BitValue(double x, double y)
{
    // The mask is twice y, doubled in 32 bits (wrapping), not a shifted bit.
    const uint32_t mask = static_cast<uint32_t>(TruncateToInt32(y)) * 2u;
    const int64_t value = TruncateToInt64(x);
    // With y = 3 the mask is 6, so x = 4 gives 1 and x = 1 gives 0. The mask is sign-extended, so
    // one with bit 31 set also tests the upper 32 bits.
    return (value & static_cast<int64_t>(static_cast<int32_t>(mask))) != 0 ? 1.0 : 0.0;
}

double Difference(double x, double y)
{
    return x - y;
}
double Distance(double x, double y)
{
    return std::fabs(x - y);
}
double Division(double x, double y)
{
    return x / y;
}
double Equality(double x, double y)
{
    // NaN is neither below nor above anything, so it counts as equal to every value; NotEqual is
    // the exact complement.
    return (x < y || x > y) ? 0.0 : 1.0;
}
double GreaterThan(double x, double y)
{
    return x > y ? 1.0 : 0.0;
}
double GreaterThanEqual(double x, double y)
{
    return x >= y ? 1.0 : 0.0;
}
double LowerThan(double x, double y)
{
    return x < y ? 1.0 : 0.0;
}
double LowerThanEqual(double x, double y)
{
    return x <= y ? 1.0 : 0.0;
}
double Max(double x, double y)
{
    // When either argument is NaN the comparison fails and y is returned, so the order of the
    // arguments matters; Min does the same.
    return x > y ? x : y;
}
double Min(double x, double y)
{
    return x < y ? x : y;
}
double Module(double x, double y)
{
    return std::sqrt(x * x + y * y);
}
double Modulo(double x, double y)
{
    // The result takes the sign of x: -7 and 3 give -1.
    return std::fmod(x, y);
}
double NotEqual(double x, double y)
{
    return (x < y || x > y) ? 1.0 : 0.0;
}
double Or(double x, double y)
{
    return IsTrue(x) || IsTrue(y) ? 1.0 : 0.0;
}
double Power(double x, double y)
{
    return std::pow(x, y);
}
double Product(double x, double y)
{
    return x * y;
}
double Sum(double x, double y)
{
    return x + y;
}
double X(double x, double)
{
    return x;
}
double Y(double, double y)
{
    return y;
}

double Normalize(double x, double min, double max)
{
    if (max == min || std::isnan(min) || std::isnan(max))
        return x - min;
    // A reversed range works too: x = 5 with min 10 and max 0 gives -5 / -10 = 0.5.
    return (x - min) / (max - min);
}

} // namespace Tessik::Math::FunctionsLibrary
