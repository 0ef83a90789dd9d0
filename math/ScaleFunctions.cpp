/*
 * Picks a curve and its inverse for a kind number by pointing the caller's two pointers at shared
 * prototypes. The table is symmetrical: kinds k and 12 - k use the same two functions with the
 * roles exchanged, so 1 and 11 both pair NormLog2 with NormExp2. A change to one row therefore
 * needs the same change in its mirror row.
 */
#include "math/ScaleFunctions.h"

#include "math/StatelessFunctions.h"

namespace Tessik::Math {

// Both pointers are overwritten without a look at their old values, so a caller must not keep its
// only pointer to an owned object in them.
void GetScaleFunctions(int kind, const IFunction*& forward, const IFunction*& inverse)
{
    switch (kind) {
    case 0:
        forward = &GetNormLog3Function();
        inverse = &GetNormExp3Function();
        break;
    case 1:
        forward = &GetNormLog2Function();
        inverse = &GetNormExp2Function();
        break;
    case 2:
        forward = &GetNormLog1Function();
        inverse = &GetNormExp1Function();
        break;
    case 4:
        forward = &GetSquareRootFunction();
        inverse = &GetSquareFunction();
        break;
    case 5:
        forward = &GetNormLogFunction();
        inverse = &GetNormExpFunction();
        break;
    case 7:
        forward = &GetNormExpFunction();
        inverse = &GetNormLogFunction();
        break;
    case 8:
        forward = &GetSquareFunction();
        inverse = &GetSquareRootFunction();
        break;
    case 10:
        forward = &GetNormExp1Function();
        inverse = &GetNormLog1Function();
        break;
    case 11:
        forward = &GetNormExp2Function();
        inverse = &GetNormLog2Function();
        break;
    case 12:
        forward = &GetNormExp3Function();
        inverse = &GetNormLog3Function();
        break;
    // This branch sets both pointers too, so no kind number, not even -1, leaves a caller with an
    // unset one.
    default:
        forward = &GetIdentityFunction();
        inverse = &GetIdentityFunction();
        break;
    }
}

} // namespace Tessik::Math
