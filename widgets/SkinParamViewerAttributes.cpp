// The position mapping attributes of parameter widgets and their derived objects.
#include "widgets/SkinParamViewerAttributes.h"
#include "datamodel/ValueMapping.h"
#include "skin/model/SkinModelFactory.h"
#include "skin/ui/SkinUI.h"
#include "skin/ui/SkinUIElementsHandler.h"
#include "skin/ui/WrapperFactories.h"
#include "widgets/ParamControl.h"

#include <limits>
#include <string>

namespace Tessik::AppEngine {

namespace {

using namespace DataModel::Objects;
using DataModel::Controls::IParamViewerConfig;
using Attributes = Containers::IConstNamedAttributes;

// The attribute or suffix name under the prefix.
class CPrefixedName
{
public:
    // A std::string must not be built from a null pointer, so a null prefix becomes empty here.
    explicit CPrefixedName(const char* prefix) : m_prefix(prefix != nullptr ? prefix : "") {}
    // Joins prefix and name, so "x_" and "zoom" give "x_zoom". The returned pointer refers to
    // m_name and holds only until the next call on the same object. Use it at once, and never pass
    // two results of one object to the same function.
    const char* operator()(const char* name)
    {
        m_name = m_prefix + name;
        return m_name.c_str();
    }
    // Never null, unlike the prefix the object was built from.
    const char* Prefix() const { return m_prefix.c_str(); }

private:
    std::string m_prefix;
    std::string m_name;
};

// One read-write derived parameter of the configuration; a range and sub-info attributes under the name.
template <class GetT, class Getter, class Setter>
bool PublishConfigParam(CSkinModelFactory& factory, const Attributes& attributes, IParamViewerConfig& config,
                        const char* prefix, const char* suffix, CParamInfo info, bool fullSubInfo, Getter getter,
                        Setter setter, Core::IEventProvider* event)
{
    // The id is built from the prefix and suffix, and an empty one means the parameter is not to
    // be published. That is a success, so callers can combine the results without testing for it.
    const Core::CCharString id = factory.UsedDerivedId(attributes, prefix, suffix);
    if (id.IsEmpty())
        return true;
    CPrefixedName names(prefix);
    info.SetName(id.GetCString());
    // Reads further description attributes into info, under the same prefixed name as the setting
    // itself. It has to run before the wrapper below is made from info.
    const bool described = fullSubInfo ? factory.ParseSubParamInfo(info, attributes, names(suffix))
                                       : factory.ParseSubObjectInfo(info, attributes, names(suffix));
    // The parameter is published even when its description could not be read in full; the two
    // results are joined only afterwards, so a bad description yields false but does not remove
    // the object.
    const bool added = factory.GetModel()->ExposeParam(
        id.GetCString(), Wrappers::MakeParam<IParamViewerConfig, GetT>(&config, info, getter, setter, event),
        &factory.GetUsedNames(), 1);
    return described && added;
}

} // namespace

// Applies the settings first and publishes afterwards, because the published descriptions take
// their current values from the configuration. Apart from the positions count, a missing attribute
// sets its default instead of keeping the earlier value.
bool ApplyParamViewerConfigAttributes(CSkinUIElementsHandler& handler, IParamViewerConfig& config,
                                      const Attributes& attributes, const char* prefix)
{
    CSkinModelFactory& factory = handler.GetModelFactory();
    CPrefixedName names(prefix);
    // -1 stands for "not given" and leaves the count of the configuration as it is; writing -1 in
    // the skin has the same effect.
    const int positions = attributes.GetIntValue(names("positions_count"), -1);
    if (positions != -1)
        config.SetPositionsCount(positions);
    config.SetResponseCurve(ParseValueMapping(attributes, names("response_curve")));
    bool result = factory.ParseReverseAttribute(config, attributes, names.Prefix());
    config.SetZoom(attributes.GetFloatValue(names("zoom"), 1.0f));
    config.SetZoomPosition(attributes.GetFloatValue(names("offset"), 0.0f));
    config.SetZoomRefinesPositions(attributes.IsTrue(names("enable_positions_zoom")));
    config.SetZoomPositionsBase(attributes.GetIntValue(names("positions_zoom_base_factor"), 1));
    config.SetMaxPositionsFactor(attributes.GetIntValue(names("max_positions_zoom"), -1));
    config.SetLogScale(attributes.IsValueEqual(names("scale"), "log"));
    // The parameter's curve is used unless the skin turns it off, whereas the log scale above
    // needs the exact value "log".
    config.SetUseParamMapper(!attributes.IsFalse(names("use_parameter_curve")));
    // Not a setting of the configuration: it serves only as the upper limit of the published zoom.
    // With max_zoom 4 that parameter runs from 1 to 4.
    const double maxZoom = attributes.GetFloatValue(names("max_zoom"), 10.0f);

    // All three are attempted whatever the others give.
    result = PublishConfigParam<int>(
                 factory, attributes, config, prefix, "positions_count",
                 CParamInfo(1, 0, std::numeric_limits<int>::max(), config.GetEffectivePositionsCount()), true,
                 &IParamViewerConfig::GetPositionsCount, &IParamViewerConfig::SetPositionsCount, nullptr) &&
             result;
    // The zoom has a change event, so changes made elsewhere can reach the published object; the
    // positions count above is published without one.
    result = PublishConfigParam<double>(factory, attributes, config, prefix, "zoom",
                                        CParamInfo(2, 1, maxZoom, config.GetZoom()), true, &IParamViewerConfig::GetZoom,
                                        &IParamViewerConfig::SetZoom, &config.GetZoomChangedEvent()) &&
             result;
    // The offset has the fixed range 0 to 1 and takes the shorter description reader, unlike the
    // other two.
    result = PublishConfigParam<double>(factory, attributes, config, prefix, "offset",
                                        CParamInfo(2, 0, 1, config.GetZoomPosition()), false,
                                        &IParamViewerConfig::GetZoomPosition, &IParamViewerConfig::SetZoomPosition,
                                        &config.GetZoomPositionChangedEvent()) &&
             result;
    return result;
}

bool ApplyParamControlAttributes(CSkinUIElementsHandler& handler, DataModel::Controls::CParamControl& control,
                                 const Attributes& attributes, const char* prefix)
{
    using DataModel::Controls::IParamControl;
    using DataModel::Controls::IParamViewer;
    CSkinModelFactory& factory = handler.GetModelFactory();
    CPrefixedName names(prefix);
    // The mapping comes first, so that the position read for the description below is taken with
    // the new settings in place.
    bool result = ApplyParamViewerConfigAttributes(handler, control, attributes, prefix);
    control.SetFineFactor(attributes.GetIntValue(names("fine_ratio"), 10));

    const Core::CCharString id = factory.UsedDerivedId(attributes, prefix, "value");
    if (!id.IsEmpty()) {
        CParamInfo info;
        // The call stands to the left of && so that it runs even after an earlier failure. In the
        // other order a false result would skip it and leave info undescribed.
        result = factory.DescribeDerivedParam(info, id, attributes, "value", 0, 1, control.GetPosition(), 1) && result;
        // The wrapper is made for the interface type, so the control is passed as a pointer to
        // that base.
        IParamControl* target = &control;
        // The last wrapper argument is the control's capture interface, which lets a write from
        // the model be bracketed as a gesture. The control is passed by address and must outlive
        // the published object.
        result = factory.GetModel()->ExposeParam(id.GetCString(),
                                                 Wrappers::MakeParam<IParamControl, double>(
                                                     target, info, &IParamViewer::GetPosition,
                                                     &IParamControl::SetPosition, &control.GetPositionChangedEvent(),
                                                     static_cast<Core::ICapture*>(&control)),
                                                 &factory.GetUsedNames(), 1) &&
                 result;
    }
    // Outside the id test on purpose of scope: a control without a published value still reports
    // its capture to the skin.
    handler.GetSkinUI().AddCaptureSource(&control);
    return result;
}

// Differs from the control version in having no prefix, no setter and no capture: the model can
// read the position but not change it.
bool ApplyParamViewerAttributes(CSkinUIElementsHandler& handler, DataModel::Controls::CBaseParamViewer& viewer,
                                const Attributes& attributes)
{
    using DataModel::Controls::IParamViewer;
    CSkinModelFactory& factory = handler.GetModelFactory();
    bool result = ApplyParamViewerConfigAttributes(handler, viewer, attributes, nullptr);
    const Core::CCharString id = factory.UsedDerivedId(attributes, nullptr, "value");
    // Returns the result of the mapping and not plain true, so a failure there is still reported
    // when no value is published.
    if (id.IsEmpty())
        return result;
    // The position is described on the range 0 to 1, starting from what the viewer shows after the
    // mapping was applied.
    CParamInfo info(2, 0, 1, viewer.GetPosition(), id.GetCString());
    IParamViewer* target = &viewer;
    // The position follows the value and the mapping alike.
    return factory.GetModel()->ExposeConstParam(
               id.GetCString(),
               Wrappers::MakeConstParam<IParamViewer, double>(target, info, &IParamViewer::GetPosition,
                                                              &viewer.GetPositionChangedEvent()),
               &factory.GetUsedNames(), 1) &&
           result;
}

} // namespace Tessik::AppEngine
