// Load-time registration of the lookup-table, swept and filter-response kinds.
#include "core/ObjectsFactory.h"
#include "math/BiquadResponse.h"
#include "math/LUTFunction.h"
#include "math/MonoQuadResponse.h"
#include "math/SweptCurvesFunction.h"
#include "math/SweptValues.h"

using namespace Tessik::Math;
using namespace Tessik::Audio::DSP::Functions;

// An explicit instantiation definition emits the non-template members of the factory, static data
// included, although no code here uses one. The macro brings its own semicolon, so the lines below
// carry none. The preprocessor splits arguments at commas outside parentheses, so a class with two
// template arguments would need an alias first.
#define TESSIK_REGISTER(C, I) template class Tessik::Runtime::TStaticFactory<C, I>;

// The second argument must be the interface that readers ask for: CSweptCurvesFunction is listed
// under IBinaryFunction, the others under IFunction.
TESSIK_REGISTER(TLUTFunction<CFloatNearestTable>, IFunction)
TESSIK_REGISTER(TLUTFunction<CFloatLinearTable>, IFunction)
TESSIK_REGISTER(TLUTFunction<CFloatSplineTable>, IFunction)
TESSIK_REGISTER(TLUTFunction<CDoubleNearestTable>, IFunction)
TESSIK_REGISTER(TLUTFunction<CDoubleLinearTable>, IFunction)
TESSIK_REGISTER(TLUTFunction<CDoubleSplineTable>, IFunction)
TESSIK_REGISTER(TCircularLUTFunction<CFloatNearestTable>, IFunction)
TESSIK_REGISTER(TCircularLUTFunction<CFloatLinearTable>, IFunction)
TESSIK_REGISTER(TCircularLUTFunction<CFloatSplineTable>, IFunction)
TESSIK_REGISTER(TCircularLUTFunction<CDoubleSplineTable>, IFunction)
TESSIK_REGISTER(TDeprecatedCircularLUTFunction<CFloatSplineTable>, IFunction)
TESSIK_REGISTER(CSweptValues, IFunction)
TESSIK_REGISTER(CSweptCurvesFunction, IBinaryFunction)
TESSIK_REGISTER(CBiquadGain, IFunction)
TESSIK_REGISTER(CBiquadPhaseShift, IFunction)
TESSIK_REGISTER(CFilterCascadeGainResponse, IFunction)
TESSIK_REGISTER(CMonoQuadGain, IFunction)
TESSIK_REGISTER(CMonoQuadPhaseShift, IFunction)
