/*
 * Checks that GetScaleFunctions hands out the expected pair of shared curves for each scale kind,
 * and that applying the second curve after the first gives the input back.
 */
#include "math/ScaleFunctions.h"

#include "math/StatelessFunctions.h"

#include <gtest/gtest.h>

using namespace Tessik::Math;

TEST(ScaleFunctions, EachKindGivesItsCurveAndTheInverse)
{
    struct
    {
        // Kinds k and 12 - k swap the two curves: 4 gives square root and square, 8 gives square
        // and square root. Kind -1, below that range, gets the identity both ways.
        int kind;
        const IFunction* forward;
        const IFunction* inverse;
    } const cases[] = {
        {0, &GetNormLog3Function(), &GetNormExp3Function()},  {1, &GetNormLog2Function(), &GetNormExp2Function()},
        {2, &GetNormLog1Function(), &GetNormExp1Function()},  {3, &GetIdentityFunction(), &GetIdentityFunction()},
        {4, &GetSquareRootFunction(), &GetSquareFunction()},  {5, &GetNormLogFunction(), &GetNormExpFunction()},
        {6, &GetIdentityFunction(), &GetIdentityFunction()},  {7, &GetNormExpFunction(), &GetNormLogFunction()},
        {8, &GetSquareFunction(), &GetSquareRootFunction()},  {9, &GetIdentityFunction(), &GetIdentityFunction()},
        {10, &GetNormExp1Function(), &GetNormLog1Function()}, {11, &GetNormExp2Function(), &GetNormLog2Function()},
        {12, &GetNormExp3Function(), &GetNormLog3Function()}, {-1, &GetIdentityFunction(), &GetIdentityFunction()},
    };
    for (const auto& c : cases) {
        // Starting from null makes a kind that leaves an output unset fail the comparison.
        const IFunction* forward = nullptr;
        const IFunction* inverse = nullptr;
        GetScaleFunctions(c.kind, forward, inverse);
        // Compares addresses, so an equal but separate copy of the curve would fail.
        EXPECT_EQ(forward, c.forward) << c.kind;
        EXPECT_EQ(inverse, c.inverse) << c.kind;
        // The pair undoes itself inside 0..1.
        EXPECT_NEAR((*inverse)((*forward)(0.3)), 0.3, 1e-12) << c.kind;
    }
}
