// Element handlers of the model objects: parameters, curves, surfaces, strings and custom properties.
#include "skin/model/SkinModelFactory.h"

namespace Tessik::AppEngine {

// Answers true without reading the attributes: no identifier is checked against the used names and
// nothing is added to the model. The handlers below share this behaviour.
bool CSkinModelFactory::StartParam(const Attributes&)
{
    return true;
}

// No formula is parsed and no variable links are queued here; the same holds for the formula curve
// and formula surface.
bool CSkinModelFactory::StartFormulaParam(const Attributes&)
{
    return true;
}

bool CSkinModelFactory::StartParamAnimator(const Attributes&)
{
    return true;
}

bool CSkinModelFactory::StartCurve(const Attributes&)
{
    return true;
}

bool CSkinModelFactory::StartFormulaCurve(const Attributes&)
{
    return true;
}

bool CSkinModelFactory::StartCurveFromParamOverTime(const Attributes&)
{
    return true;
}

bool CSkinModelFactory::StartCurveValueParam(const Attributes&)
{
    return true;
}

bool CSkinModelFactory::StartSurface(const Attributes&)
{
    return true;
}

bool CSkinModelFactory::StartFormulaSurface(const Attributes&)
{
    return true;
}

bool CSkinModelFactory::StartSurfaceFromCurveOverTime(const Attributes&)
{
    return true;
}

bool CSkinModelFactory::StartSurfaceValueParam(const Attributes&)
{
    return true;
}

bool CSkinModelFactory::StartString(const Attributes&)
{
    return true;
}

// True for every attribute set, so this element cannot fail the document.
bool CSkinModelFactory::StartProperty(const Attributes&)
{
    return true;
}

} // namespace Tessik::AppEngine
