// The elements that create the model's own objects: parameters, curves, surfaces, strings and properties, plain,
// by formula or over time, and the objects the MODEL element itself adds.
#pragma once

#include "serialization/NamedAttributes.h"

namespace Tessik::AppEngine {

class CSkinModelAttributeReader;

} // namespace Tessik::AppEngine

namespace Tessik::Core {
class ICapture;
} // namespace Tessik::Core

namespace Tessik::AppEngine {

class CSkinModelObjectElements
{
public:
    using Attributes = Containers::IConstNamedAttributes;

    // The context outlives the family.
    explicit CSkinModelObjectElements(CSkinModelAttributeReader& context) : m_context(context) {}
    CSkinModelObjectElements(const CSkinModelObjectElements&) = delete;
    CSkinModelObjectElements& operator=(const CSkinModelObjectElements&) = delete;

    bool StartParam(const Attributes& attributes);
    bool StartFormulaParam(const Attributes& attributes);
    bool StartParamAnimator(const Attributes& attributes);
    bool StartCurve(const Attributes& attributes);
    bool StartFormulaCurve(const Attributes& attributes);
    bool StartCurveFromParamOverTime(const Attributes& attributes);
    bool StartCurveValueParam(const Attributes& attributes);
    bool StartSurface(const Attributes& attributes);
    bool StartFormulaSurface(const Attributes& attributes);
    bool StartSurfaceFromCurveOverTime(const Attributes& attributes);
    bool StartSurfaceValueParam(const Attributes& attributes);
    bool StartString(const Attributes& attributes);
    bool StartProperty(const Attributes& attributes);

    // The "alive" parameter over the model's enabled state.
    void CreateAliveParam();
    // The begin and end actions and the capturing state of the GUI capture, those the skin uses.
    void CreateGUICaptureObjects(Core::ICapture& capture);

private:
    CSkinModelAttributeReader& m_context;
};

} // namespace Tessik::AppEngine
