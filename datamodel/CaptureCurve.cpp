/*
 * Constructors that replace the default value stored by the base constructor with a starting
 * function.
 */
#include "datamodel/CaptureCurve.h"

#include "math/StatelessFunctions.h"

namespace Tessik::DataModel::Objects {

CCaptureCurve::CCaptureCurve(const Math::IFunction* function, bool owned)
{
    if (function != nullptr)
        GetValueHolder().AdoptValue(function, owned);
    else
        GetValueHolder().AdoptValue(Math::GetIdentityFunction().Clone(), true);
}

CCaptureSurface::CCaptureSurface(const Math::IBinaryFunction* surface, bool owned)
{
    // Needs no fallback, as the base constructor already stored the description's default.
    if (surface != nullptr)
        GetValueHolder().AdoptValue(surface, owned);
}

} // namespace Tessik::DataModel::Objects
