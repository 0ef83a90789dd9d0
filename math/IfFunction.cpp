/*
 * Gives each conditional three starting parts, so a newly built one has something to evaluate
 * before any restore.
 */
#include "math/IfFunction.h"

using namespace Tessik::Math;

// Passing true hands the three new constants over to the object, while the other two constructors
// pass false for shared prototypes.
CConstantsIf::CConstantsIf() : TIfFunction(new CConstant(0.0), new CConstant(0.0), new CConstant(0.0), true)
{
}

// The shared prototypes are borrowed until the first restore takes over clones.
CFunctionsIf::CFunctionsIf()
    : TIfFunction(const_cast<IFunction*>(&GetIdentityFunction()), const_cast<IFunction*>(&GetIdentityFunction()),
                  const_cast<IFunction*>(&GetIdentityFunction()), false)
{
}

CBinaryFunctionsIf::CBinaryFunctionsIf()
    : TIfFunction(const_cast<IBinaryFunction*>(&GetAverageFunction()),
                  const_cast<IBinaryFunction*>(&GetAverageFunction()),
                  const_cast<IBinaryFunction*>(&GetAverageFunction()), false)
{
}
