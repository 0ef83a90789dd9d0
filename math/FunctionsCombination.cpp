/*
 * Supplies the default parts of the three combination kinds, joined by the average. For curves
 * both parts are the identity, so x = 3 gives (3 + 3) * 0.5 = 3.
 */
#include "math/FunctionsCombination.h"

namespace Tessik::Math {

// The shared prototypes are borrowed (not owned); the constant default owns fresh objects.
CConstantsCombination::CConstantsCombination()
    : TNFunctionsCombination(new CConstant(0.0), new CConstant(0.0), GetAverageFunction().Clone(), true)
{
}

// The casts only satisfy the parameter types; passing false for ownership keeps the shared
// prototypes from being freed.
CFunctionsCombination::CFunctionsCombination()
    : TNFunctionsCombination(const_cast<IFunction*>(&GetIdentityFunction()),
                             const_cast<IFunction*>(&GetIdentityFunction()),
                             const_cast<IBinaryFunction*>(&GetAverageFunction()), false)
{
}

CBinaryFunctionsCombination::CBinaryFunctionsCombination()
    : TNFunctionsCombination(const_cast<IBinaryFunction*>(&GetAverageFunction()),
                             const_cast<IBinaryFunction*>(&GetAverageFunction()),
                             const_cast<IBinaryFunction*>(&GetAverageFunction()), false)
{
}

} // namespace Tessik::Math
