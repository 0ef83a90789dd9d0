// Axis mappings and bindings of the curve and surface viewers of skins.
#include "widgets/viewers/SkinViewerAttributes.h"
#include "datamodel/EnumToText.h"
#include "skin/model/SkinModelFactory.h"
#include "skin/ui/SkinUIElementsHandler.h"
#include "skin/ui/WrapperFactories.h"
#include "widgets/SkinControlBindings.h"
#include "widgets/SkinParamViewerAttributes.h"
#include "widgets/viewers/CurveViewer.h"

#include <string>

namespace Tessik::AppEngine {

using Attributes = Containers::IConstNamedAttributes;

namespace {

// Applies skin attributes to the axes of curve and surface viewers and binds those viewers to
// their model objects. Each axis is configured under its own attribute prefix, and the results are
// combined so that one failing axis does not keep the others from being set up. A curve viewer
// also gets its orientation, which is published as a model flag when an id for it is in use.
std::string AxisPrefix(const char* prefix, const char* axis)
{
    // Prefix "left_" with axis "x_" gives "left_x_"; a null prefix gives "x_". The null check is
    // needed because a std::string must not be built from a null pointer.
    return std::string(prefix != nullptr ? prefix : "") + axis;
}

} // namespace

bool ApplyCurveViewerAxesAttributes(CSkinUIElementsHandler& handler, DataModel::Controls::ICurveViewer& viewer,
                                    const Attributes& attributes, const char* prefix, bool verticalByDefault)
{
    using namespace DataModel::Objects;
    using DataModel::Controls::ICurveViewer;
    bool result = ApplyParamViewerConfigAttributes(handler, viewer.GetXAxisConfig(), attributes,
                                                   AxisPrefix(prefix, "x_").c_str());
    // The call comes before "&& result" so that the y axis is configured even after the x axis
    // failed.
    result = ApplyParamViewerConfigAttributes(handler, viewer.GetYAxisConfig(), attributes,
                                              AxisPrefix(prefix, "y_").c_str()) &&
             result;
    // A present attribute overrides verticalByDefault whatever its value: orientation="horizontal"
    // gives false even when the default is true.
    viewer.SetVertical(attributes.GetValue("orientation") == nullptr
                           ? verticalByDefault
                           : attributes.IsValueEqual("orientation", "vertical"));
    CSkinModelFactory& factory = handler.GetModelFactory();
    // Without a derived id nothing is published, and the axis result alone decides the outcome.
    const Core::CCharString id = factory.UsedDerivedId(attributes, prefix, "orientation");
    if (id.IsEmpty())
        return result;
    // The viewer already has its initial orientation here. The flag reads and writes it through
    // the viewer's own getter and setter, with the axes-changed event passed along for changes
    // made elsewhere.
    return factory.PublishFlag(id, attributes, AxisPrefix(prefix, "orientation").c_str(), "horizontal;vertical", viewer,
                               &ICurveViewer::IsVertical, &ICurveViewer::SetVertical, &viewer.GetAxesChangedEvent()) &&
           result;
}

bool ApplySurfaceViewerAxesAttributes(CSkinUIElementsHandler& handler, DataModel::Controls::ISurfaceViewer& viewer,
                                      const Attributes& attributes, const char* prefix)
{
    bool result = ApplyParamViewerConfigAttributes(handler, viewer.GetXAxisConfig(), attributes,
                                                   AxisPrefix(prefix, "x_").c_str());
    result = ApplyParamViewerConfigAttributes(handler, viewer.GetYAxisConfig(), attributes,
                                              AxisPrefix(prefix, "y_").c_str()) &&
             result;
    // As with y, the z axis is applied first and the earlier result joined afterwards.
    return ApplyParamViewerConfigAttributes(handler, viewer.GetZAxisConfig(), attributes,
                                            AxisPrefix(prefix, "z_").c_str()) &&
           result;
}

void BindCurveViewer(CSkinUIElementsHandler& handler, const char* name, DataModel::Controls::CCurveViewer& viewer,
                     const Attributes& attributes, const char* prefix)
{
    // The lambda holds the viewer by reference, so the viewer must still exist whenever the
    // binding calls it with a curve.
    BindControl<DataModel::Objects::TIConstCaptureCurve>(
        handler, name, viewer, [&viewer](DataModel::Objects::TIConstCaptureCurve* curve) { viewer.Connect(curve); },
        attributes, prefix);
}

void BindSurfaceViewer(CSkinUIElementsHandler& handler, const char* name, DataModel::Controls::CSurfaceViewer& viewer,
                       const Attributes& attributes, const char* prefix)
{
    // The same lifetime rule holds here: the surface viewer must outlive the callback that
    // connects it.
    BindControl<DataModel::Objects::TIConstCaptureSurface>(
        handler, name, viewer,
        [&viewer](DataModel::Objects::TIConstCaptureSurface* surface) { viewer.Connect(surface); }, attributes, prefix);
}

} // namespace Tessik::AppEngine
