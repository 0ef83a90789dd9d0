/*
 * Evaluates the stateless functions against tables of arguments and expected results, with stress
 * on NaN, infinities, signed zeros and overflow, where a harmless-looking rewrite of a formula
 * would change the result. The table tests create each function through the registry from its
 * class identifier, so they check registration and formula together. The remaining tests cover the
 * curves that undo each other, the shared prototypes and their clones, saving without data, and
 * the registry's refusal of mismatched identifiers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "MathTestSupport.h"
#include "core/ObjectsFactory.h"
#include "math/StatelessFunctions.h"

using namespace Tessik::Math;
using TestSupport::SameDouble;

namespace {

constexpr double kStatelessNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kStatelessInf = std::numeric_limits<double>::infinity();

// Turns a library function into the class identifier of its wrapper at compile time, so a table
// row names the function and cannot pair it with the wrong identifier.
template <double (*F)(double)>
constexpr const char* U = TFunction<F>::ClassId;
template <double (*F)(double, double)>
constexpr const char* B = TBinaryFunction<F>::ClassId;

namespace L = FunctionsLibrary;

// Several rows fix choices that a standard library call would not make. Round goes away from zero
// on halves, 2.5 to 3 and -2.5 to -3, and gives -2147483648 for NaN and for values outside the
// 32-bit integer range such as 3e9. SquareRoot gives 0 for negative input and for NaN, and Not
// treats NaN like zero and gives 1.
struct UnaryCase
{
    const char* classId;
    double x;
    double expected;
    double tolerance; // 0: exact, sign of zero and NaN included
};

// Each kind is created through the registry, so the table also checks its class identifier.
const UnaryCase kUnaryCases[] = {
    {U<L::Abs>, -3.0, 3.0, 0},
    {U<L::Abs>, -0.0, 0.0, 0},
    {U<L::Abs>, kStatelessNaN, kStatelessNaN, 0},
    {U<L::Ceil>, 2.000001, 3.0, 0},
    {U<L::Ceil>, -2.5, -2.0, 0},
    {U<L::Ceil>, 1e300, 1e300, 0},
    {U<L::Ceil>, kStatelessInf, kStatelessInf, 0},
    {U<L::Ceil>, kStatelessNaN, kStatelessNaN, 0},
    {U<L::Floor>, -2.5, -3.0, 0},
    {U<L::Floor>, 2.5, 2.0, 0},
    {U<L::Floor>, -1e300, -1e300, 0},
    {U<L::Floor>, -kStatelessInf, -kStatelessInf, 0},
    {U<L::Floor>, kStatelessNaN, kStatelessNaN, 0},
    {U<L::Cos>, 0.0, 1.0, 0},
    {U<L::Cosh>, 0.0, 1.0, 0},
    {U<L::Exp>, 1.0, M_E, 1e-15},
    {U<L::Sin>, M_PI / 2, 1.0, 1e-15},
    {U<L::Sinh>, 0.0, 0.0, 0},
    {U<L::Tan>, M_PI / 4, 1.0, 1e-15},
    {U<L::Tanh>, kStatelessInf, 1.0, 0},
    {U<L::FromdB>, -6.0206, 0.5, 1e-5},
    {U<L::FromdB>, 20.0, 10.0, 1e-12},
    {U<L::FromdB>, -kStatelessInf, 0.0, 0},
    {U<L::TodB>, 0.0, -kStatelessInf, 0},
    {U<L::TodB>, -1.0, kStatelessNaN, 0},
    {U<L::TodB>, 10.0, 20.0, 1e-12},
    {U<L::Identity>, -0.0, -0.0, 0},
    {U<L::Identity>, kStatelessNaN, kStatelessNaN, 0},
    {U<L::Log>, 0.0, -kStatelessInf, 0},
    {U<L::Log>, -1.0, kStatelessNaN, 0},
    {U<L::Log>, M_E, 1.0, 1e-15},
    {U<L::Negate>, 0.0, -0.0, 0},
    {U<L::Negate>, -2.0, 2.0, 0},
    {U<L::Negate>, kStatelessNaN, kStatelessNaN, 0},
    {U<L::NormExp>, 0.0, 0.0, 0},
    {U<L::NormExp>, 1.0, 1.0, 1e-15},
    {U<L::NormExp1>, 1.0, 1.0, 1e-14},
    {U<L::NormExp2>, 1.0, 1.0, 1e-14},
    {U<L::NormExp3>, 1.0, 1.0, 1e-14},
    {U<L::NormLog>, 1.0, 1.0, 1e-15},
    {U<L::NormLog1>, 0.0, 0.0, 0},
    {U<L::NormLog2>, 1.0, 1.0, 1e-15},
    {U<L::NormLog3>, 0.0, 0.0, 0},
    {U<L::NormLog3>, 1.0, 1.0, 1e-15},
    {U<L::NormLog3>, 0.5, 0.8998, 1e-4},
    {U<L::NormSymSquare>, 0.0, 0.0, 0},
    {U<L::NormSymSquare>, 0.5, 0.5, 0},
    {U<L::NormSymSquare>, 1.0, 1.0, 0},
    {U<L::NormSymSquare>, 0.25, 0.375, 0},
    {U<L::NormSymSquareRoot>, 0.375, 0.25, 0},
    {U<L::NormSymSquareRoot>, 0.0, 0.0, 0},
    {U<L::NormSymSquareRoot>, 1.0, 1.0, 0},
    {U<L::Not>, 0.0, 1.0, 0},
    {U<L::Not>, -0.0, 1.0, 0},
    {U<L::Not>, 0.0001, 0.0, 0},
    {U<L::Not>, kStatelessNaN, 1.0, 0},
    {U<L::Round>, 2.5, 3.0, 0},
    {U<L::Round>, -2.5, -3.0, 0},
    {U<L::Round>, 0.0, 0.0, 0},
    {U<L::Round>, 0.5, 1.0, 0},
    {U<L::Round>, -0.5, -1.0, 0},
    {U<L::Round>, 2.4, 2.0, 0},
    {U<L::Round>, 3e9, -2147483648.0, 0},
    {U<L::Round>, -3e9, -2147483648.0, 0},
    {U<L::Round>, kStatelessNaN, -2147483648.0, 0},
    {U<L::SignedSquare>, -3.0, -9.0, 0},
    {U<L::SignedSquare>, 3.0, 9.0, 0},
    {U<L::SignedSquareRoot>, -4.0, -2.0, 0},
    {U<L::SignedSquareRoot>, 4.0, 2.0, 0},
    {U<L::Square>, -3.0, 9.0, 0},
    {U<L::SquareRoot>, 4.0, 2.0, 0},
    {U<L::SquareRoot>, -4.0, 0.0, 0},
    {U<L::SquareRoot>, kStatelessNaN, 0.0, 0},
};

// Has no tolerance, unlike the unary rows: results are compared exactly, so expected values have
// to be ones that the formula reaches without rounding error.
struct BinaryCase
{
    const char* classId;
    double x;
    // For BitValue this is the bit position and x the number. Both are truncated first: 2.9 and
    // 1.9 become 2 and 1, and bit 1 of binary 10 is 1. Rounding would ask for bit 2 of 3 and give
    // 0.
    double y;
    double expected;
};

// NaN follows fixed rules here. Equality counts it as equal to anything and NotEqual is the
// opposite; And and Or take it as false; the four ordering comparisons give 0. Max and Min return
// the second argument when neither is greater, so Max(NaN, 3) is 3 but Max(3, NaN) is NaN, and of
// two zeros with different signs the second wins. Swapping the arguments or using std::fmax would
// break these rows.
const BinaryCase kBinaryCases[] = {
    {B<L::BitValue>, 3, 1, 1},
    {B<L::BitValue>, 1, 0, 0},
    {B<L::BitValue>, 4, 2, 1},
    {B<L::BitValue>, 2.9, 1.9, 1},
    {B<L::BitValue>, 2, 2, 0},
    {B<L::Equality>, kStatelessNaN, 1, 1},
    {B<L::Equality>, kStatelessNaN, kStatelessNaN, 1},
    {B<L::Equality>, 0.0, -0.0, 1},
    {B<L::Equality>, 1, 2, 0},
    {B<L::NotEqual>, kStatelessNaN, 1, 0},
    {B<L::NotEqual>, 1, 2, 1},
    {B<L::And>, kStatelessNaN, 1, 0},
    {B<L::And>, -0.5, 2, 1},
    {B<L::And>, -0.0, 2, 0},
    {B<L::Or>, kStatelessNaN, 0, 0},
    {B<L::Or>, kStatelessNaN, 2, 1},
    {B<L::Or>, 0, -0.0, 0},
    {B<L::LowerThan>, kStatelessNaN, 1, 0},
    {B<L::LowerThan>, 1, kStatelessNaN, 0},
    {B<L::LowerThan>, 1, 2, 1},
    {B<L::LowerThanEqual>, kStatelessNaN, 1, 0},
    {B<L::LowerThanEqual>, 2, 2, 1},
    {B<L::GreaterThan>, 1, kStatelessNaN, 0},
    {B<L::GreaterThan>, 3, 2, 1},
    {B<L::GreaterThanEqual>, kStatelessNaN, kStatelessNaN, 0},
    {B<L::GreaterThanEqual>, 2, 2, 1},
    {B<L::Max>, kStatelessNaN, 3, 3},
    {B<L::Max>, 3, kStatelessNaN, kStatelessNaN},
    {B<L::Max>, 0.0, -0.0, -0.0},
    {B<L::Max>, -0.0, 0.0, 0.0},
    {B<L::Min>, kStatelessNaN, 3, 3},
    {B<L::Min>, 3, kStatelessNaN, kStatelessNaN},
    {B<L::Min>, -0.0, 0.0, 0.0},
    {B<L::Min>, 0.0, -0.0, -0.0},
    {B<L::Division>, 1, 0, kStatelessInf},
    {B<L::Division>, -1, 0, -kStatelessInf},
    {B<L::Division>, 0, 0, kStatelessNaN},
    {B<L::Modulo>, 7, 0, kStatelessNaN},
    {B<L::Modulo>, -7, 3, -1},
    {B<L::Modulo>, 7, -3, 1},
    {B<L::Modulo>, 5.5, 2, 1.5},
    {B<L::Power>, -8, 1.0 / 3.0, kStatelessNaN},
    {B<L::Power>, 0, -1, kStatelessInf},
    {B<L::Power>, kStatelessNaN, 0, 1},
    {B<L::Power>, 2, 10, 1024},
    {B<L::Module>, 3, 4, 5},
    {B<L::Module>, 1e200, 1e200, kStatelessInf},
    {B<L::Average>, 1e308, 1e308, kStatelessInf},
    {B<L::Average>, 1, 2, 1.5},
    {B<L::Distance>, 2, 5, 3},
    {B<L::Distance>, 5, 2, 3},
    {B<L::Difference>, 2, 5, -3},
    {B<L::Product>, 2, 5, 10},
    {B<L::Sum>, 2, 5, 7},
    {B<L::X>, 2, kStatelessNaN, 2},
    {B<L::Y>, kStatelessNaN, 5, 5},
};

} // namespace

TEST(StatelessFunctionsTest, UnaryKindsEvaluateTheirFormula)
{
    for (const UnaryCase& c : kUnaryCases) {
        std::unique_ptr<IFunction> f(
            static_cast<IFunction*>(Tessik::Runtime::CreateObject(c.classId, IFunction::InterfaceId)));
        // Ends the whole test, because a null function cannot be evaluated below.
        ASSERT_NE(f, nullptr) << c.classId;
        const double y = (*f)(c.x);
        // Rows that expect NaN or an infinity need tolerance 0: the difference that EXPECT_NEAR
        // takes would be NaN and the check would fail.
        if (c.tolerance > 0)
            EXPECT_NEAR(y, c.expected, c.tolerance) << c.classId << " at " << c.x;
        else
            EXPECT_TRUE(SameDouble(y, c.expected)) << c.classId << " at " << c.x << " gave " << y;
    }
}

TEST(StatelessFunctionsTest, BinaryKindsEvaluateTheirFormula)
{
    for (const BinaryCase& c : kBinaryCases) {
        std::unique_ptr<IBinaryFunction> f(
            static_cast<IBinaryFunction*>(Tessik::Runtime::CreateObject(c.classId, IBinaryFunction::InterfaceId)));
        ASSERT_NE(f, nullptr) << c.classId;
        // Overflow in between is part of the result. Module squares 1e200 and gets infinity
        // although the true length would fit, and Average adds 1e308 to itself before halving.
        // Modulo takes its sign from the first argument: -7 and 3 give -1, 7 and -3 give 1.
        const double z = (*f)(c.x, c.y);
        EXPECT_TRUE(SameDouble(z, c.expected)) << c.classId << " at " << c.x << ", " << c.y << " gave " << z;
    }
}

TEST(StatelessFunctionsTest, NormalisedCurvesAreMutualInverses)
{
    const std::pair<const IFunction*, const IFunction*> pairs[] = {
        {&GetNormLogFunction(), &GetNormExpFunction()},   {&GetNormLog1Function(), &GetNormExp1Function()},
        {&GetNormLog2Function(), &GetNormExp2Function()}, {&GetNormLog3Function(), &GetNormExp3Function()},
        {&GetSquareRootFunction(), &GetSquareFunction()},
    };
    // These two are used as plain objects, without the registry or a shared prototype. As an
    // example, 0.25 becomes 0.375 and then 0.25 again.
    const TFunction<&FunctionsLibrary::NormSymSquare> symSquare;
    const TFunction<&FunctionsLibrary::NormSymSquareRoot> symRoot;
    // The step 0.125 is exact in binary, so the sum collects no error and the loop visits nine
    // points, with both 0 and 1 among them.
    for (double x = 0.0; x <= 1.0; x += 0.125) {
        for (const auto& [forward, inverse] : pairs)
            EXPECT_NEAR((*inverse)((*forward)(x)), x, 1e-12) << forward->GetTypeId() << " at " << x;
        EXPECT_NEAR(symRoot(symSquare(x)), x, 1e-12) << x;
    }
}

TEST(StatelessFunctionsTest, NormalizeHandlesEmptyRanges)
{
    // With equal bounds there is no width to divide by, and the plain offset 5 - 2 = 3 comes back.
    // A real range divides: (3 - 2) / (4 - 2) = 0.5.
    EXPECT_EQ(FunctionsLibrary::Normalize(5, 2, 2), 3);
    EXPECT_EQ(FunctionsLibrary::Normalize(3, 2, 4), 0.5);
    EXPECT_TRUE(std::isnan(FunctionsLibrary::Normalize(3, kStatelessNaN, 4)));
    // A NaN upper bound acts like an empty range and leaves the offset 3 - 1 = 2, whereas a NaN
    // lower bound spoils the offset itself.
    EXPECT_EQ(FunctionsLibrary::Normalize(3, 1, kStatelessNaN), 2);
}

TEST(StatelessFunctionsTest, PrototypesAreSharedAndClonesAreIndependent)
{
    const IFunction* unary[] = {&GetIdentityFunction(), &GetAbsFunction(), &GetRoundFunction(), &GetTanhFunction()};
    const IFunction* again[] = {&GetIdentityFunction(), &GetAbsFunction(), &GetRoundFunction(), &GetTanhFunction()};
    for (size_t i = 0; i < std::size(unary); ++i) {
        // The getters return one lasting object per function, so callers may compare curves by
        // address.
        EXPECT_EQ(unary[i], again[i]);
        std::unique_ptr<IFunction> clone(unary[i]->Clone());
        EXPECT_NE(clone.get(), unary[i]);
        // Compares the identifier pointers and not their characters, which is stricter: clone and
        // prototype must return the very same string.
        EXPECT_EQ(clone->GetTypeId(), unary[i]->GetTypeId());
        EXPECT_EQ((*clone)(-2.6), (*unary[i])(-2.6));
    }
    EXPECT_EQ(&GetAverageFunction(), &GetAverageFunction());
    EXPECT_EQ(&GetYFunction(), &GetYFunction());
    std::unique_ptr<IBinaryFunction> clone(GetPowerFunction().Clone());
    EXPECT_EQ(clone->GetTypeId(), GetPowerFunction().GetTypeId());
    // Also fixes the argument order, since 2 to the power 3 is 8 but 3 to the power 2 is 9.
    EXPECT_EQ((*clone)(2, 3), 8);
}

TEST(StatelessFunctionsTest, SavingWritesNothingAndReadingAlwaysSucceeds)
{
    for (bool incremental : {false, true}) {
        TestSupport::CMemoryStream stream(incremental);
        EXPECT_TRUE(GetSinFunction().Serialize(stream));
        EXPECT_TRUE(GetModuloFunction().Serialize(stream));
        // With no state there is nothing to write, and that is why the same empty stream can be
        // read back below with success, whether it is full or incremental.
        EXPECT_EQ(stream.Size(), 0u);
        std::unique_ptr<IFunction> sin(GetSinFunction().Clone());
        std::unique_ptr<IBinaryFunction> modulo(GetModuloFunction().Clone());
        EXPECT_TRUE(sin->DeSerialize(stream));
        EXPECT_TRUE(modulo->DeSerialize(stream));
    }
}

TEST(StatelessFunctionsTest, FactoryRefusesOtherIdentifiers)
{
    using Tessik::Runtime::CreateObject;
    // Class and interface have to match as a pair. The registry returns an untyped pointer, so
    // handing out a unary function under the binary interface would lead the caller into a wrong
    // cast; null prevents that.
    EXPECT_EQ(CreateObject(U<L::Abs>, IBinaryFunction::InterfaceId), nullptr);
    EXPECT_EQ(CreateObject(U<L::Abs>, "{EC7456EE-AA8C-421C-B49E-3E5CA6519665}"), nullptr);
    EXPECT_EQ(CreateObject("{7d162f87-5903-4052-9de6-1a40211a5812}", IFunction::InterfaceId), nullptr);
    EXPECT_EQ(CreateObject(B<L::Sum>, IFunction::InterfaceId), nullptr);
}
