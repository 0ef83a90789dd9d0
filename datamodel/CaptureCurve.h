// The curve and surface model objects: function values whose holders keep their own objects.
#pragma once

#include "datamodel/CaptureObject.h"
#include "datamodel/CurveInfo.h"
#include "datamodel/SurfaceInfo.h"

namespace Tessik::DataModel::Objects {

using TICaptureCurve = TICaptureObject<const Math::IFunction&, IConstCurveInfo>;
using TIConstCaptureCurve = TIConstCaptureObject<const Math::IFunction&, IConstCurveInfo>;
using TICaptureSurface = TICaptureObject<const Math::IBinaryFunction&, IConstSurfaceInfo>;
using TIConstCaptureSurface = TIConstCaptureObject<const Math::IBinaryFunction&, IConstSurfaceInfo>;

class CCaptureCurve : public TCaptureObject<IConstCurveInfo, CCurveInfo>
{
public:
    // The initial function is adopted without cloning (one not owned must outlive the object); without one
    // the curve is y = x.
    explicit CCaptureCurve(const Math::IFunction* function = nullptr, bool owned = true);
};

class CCaptureSurface : public TCaptureObject<IConstSurfaceInfo, CSurfaceInfo>
{
public:
    // Adopted as for curves; without one the surface stays flat at the Z axis's default.
    explicit CCaptureSurface(const Math::IBinaryFunction* surface = nullptr, bool owned = true);
};

} // namespace Tessik::DataModel::Objects
