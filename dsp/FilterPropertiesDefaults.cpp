// Value sets filled from a filter's input descriptions: the defaults of every kind as new shared items.
#include "datamodel/CurveInfo.h"
#include "datamodel/CustomPropertyInfo.h"
#include "datamodel/DynamicPropertyValue.h"
#include "datamodel/ParamInfo.h"
#include "datamodel/StringInfo.h"
#include "datamodel/SurfaceInfo.h"
#include "dsp/Filter.h"
#include "dsp/FilterProperties.h"
#include "dsp/FilterPropertiesVariations.h"
#include "math/Functions.h"

namespace Tessik::Audio::DSP {

namespace {

void FlagAll(IDirtyFlags& flags)
{
    for (int i = 0; i < flags.GetCount(); ++i)
        flags.Get(i).SetDirty();
}

} // namespace

void CFilterProperties::LoadDefaults(const IFilter& filter)
{
    ResizeToFilter(filter);

    const IConstParamsInfo& params = filter.GetInputParamsInfo();
    for (int i = 0; i < params.GetCount(); ++i)
        m_params.SetValue(i, params.Get(i).GetDefault());

    const IConstStringsInfo& strings = filter.GetInputStringsInfo();
    for (int i = 0; i < strings.GetCount(); ++i) {
        IStringItem* item = new CStringItem(new Core::CCharString(strings.Get(i).GetDefault()));
        m_strings.SetValue(i, item);
        item->Release();
    }

    const IConstCurvesInfo& curves = filter.GetInputCurvesInfo();
    for (int i = 0; i < curves.GetCount(); ++i) {
        ICurveItem* item = new CCurveItem(curves.Get(i).GetDefault().Clone());
        m_curves.SetValue(i, item);
        item->Release();
    }

    const IConstSurfacesInfo& surfaces = filter.GetInputSurfacesInfo();
    for (int i = 0; i < surfaces.GetCount(); ++i) {
        ISurfaceItem* item = new CSurfaceItem(surfaces.Get(i).GetDefault().Clone());
        m_surfaces.SetValue(i, item);
        item->Release();
    }

    const IConstCustomPropertiesInfo& properties = filter.GetInputCustomPropertiesInfo();
    for (int i = 0; i < properties.GetCount(); ++i) {
        ICustomPropertyItem* item = new CCustomPropertyItem(properties.Get(i).GetDefaultValue().Clone());
        m_customProperties.SetValue(i, item);
        item->Release();
    }

    for (auto& flags : m_dirty)
        FlagAll(flags);
}

void CFilterPropertiesVariations::PrepareWithDefaults(const IFilter& filter, int steps)
{
    m_a.LoadDefaults(filter);
    m_b.LoadDefaults(filter);
    m_end->ClearDirty();
    PrepareSteps(filter, steps);
}

} // namespace Tessik::Audio::DSP
