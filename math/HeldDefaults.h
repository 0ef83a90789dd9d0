// Defaults of the objects held by compositions and proxies, so that nothing evaluates a null.
#pragma once

#include "math/Constants.h"
#include "math/OwnershipWithClone.h"
#include "math/StatelessFunctions.h"

namespace Tessik::Math {

// Defaults of a held object that is missing: never null while the owner is evaluated.
inline void SetDefaultHeld(Core::TOwnershipWithClone<IFunction>& holder)
{
    holder.Set(&GetIdentityFunction(), false);
}

inline void SetDefaultHeld(Core::TOwnershipWithClone<IConstant>& holder)
{
    holder.Set(new CConstant(0.0), true);
}

inline void SetDefaultHeld(Core::TOwnershipWithClone<IBinaryFunction>& holder)
{
    holder.Set(&GetAverageFunction(), false);
}

} // namespace Tessik::Math
