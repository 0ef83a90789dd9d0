/*
 * Sets the default compositions: the identity over an owned constant 0, or over the borrowed
 * average.
 */
#include "math/FunctionsComposition.h"

namespace Tessik::Math {

CConstantComposition::CConstantComposition()
    : TInnerComposition(GetIdentityFunction().Clone(), new CConstant(0.0), true)
{
}

CBinaryFunctionComposition::CBinaryFunctionComposition()
    : TInnerComposition(&GetIdentityFunction(), &GetAverageFunction(), false)
{
}

} // namespace Tessik::Math
