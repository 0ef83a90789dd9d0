// Value sets filled from a filter's input descriptions: the defaults of every kind as new shared items.
#include "datamodel/CurveInfo.h"
#include "datamodel/CustomPropertyInfo.h"
#include "datamodel/ParamInfo.h"
#include "datamodel/StringInfo.h"
#include "datamodel/SurfaceInfo.h"
#include "dsp/Filter.h"
#include "dsp/FilterProperties.h"
#include "dsp/FilterPropertiesVariations.h"
#include "math/DynamicPropertyValue.h"
#include "math/Functions.h"

namespace Tessik::Audio::DSP {

namespace {

// Slot i gets a new item over make(i); the slot holds the only reference.
template <typename Item, typename X, typename Make>
void StoreNewItems(TItemValues<X>& items, int count, Make make)
{
    // The slot takes its own reference in SetValue, so the creator's is released only afterwards:
    // the count goes 1, 2, 1. Releasing first would delete the item before the slot had it.
    for (int i = 0; i < count; ++i) {
        Item* item = new Item(make(i));
        items.SetValue(i, item);
        item->Release();
    }
}

void FlagAll(IDirtyFlags& flags)
{
    for (int i = 0; i < flags.GetCount(); ++i)
        flags.Get(i).SetDirty();
}

} // namespace

// Refills the whole set, whatever it held before. Items already in the slots are released as the
// new ones replace them.
void CFilterProperties::LoadDefaults(const IFilter& filter)
{
    // Sizing comes first because the writes below go by the filter's counts and item indices are
    // not checked.
    ResizeToFilter(filter);

    const IConstParamsInfo& params = filter.GetInputParamsInfo();
    for (int i = 0; i < params.GetCount(); ++i)
        m_params.SetValue(i, params.Get(i).GetDefault());

    const IConstStringsInfo& strings = filter.GetInputStringsInfo();
    StoreNewItems<CStringItem>(m_strings, strings.GetCount(),
                               [&](int i) { return new Core::CCharString(strings.Get(i).GetDefault()); });
    const IConstCurvesInfo& curves = filter.GetInputCurvesInfo();
    // Clone gives each item an object of its own to delete, so the filter's description keeps its
    // default.
    StoreNewItems<CCurveItem>(m_curves, curves.GetCount(), [&](int i) { return curves.Get(i).GetDefault().Clone(); });
    const IConstSurfacesInfo& surfaces = filter.GetInputSurfacesInfo();
    StoreNewItems<CSurfaceItem>(m_surfaces, surfaces.GetCount(),
                                [&](int i) { return surfaces.Get(i).GetDefault().Clone(); });
    const IConstCustomPropertiesInfo& properties = filter.GetInputCustomPropertiesInfo();
    StoreNewItems<CCustomPropertyItem>(m_customProperties, properties.GetCount(),
                                       [&](int i) { return properties.Get(i).GetDefaultValue().Clone(); });

    for (auto& flags : m_dirty)
        FlagAll(flags);
}

void CFilterPropertiesVariations::PrepareWithDefaults(const IFilter& filter, int steps)
{
    // Each set loads separately and so gets its own items. The end set's flags are then cleared,
    // because ComputeVariations reads them and would otherwise treat every default as a change in
    // the first block.
    m_a.LoadDefaults(filter);
    m_b.LoadDefaults(filter);
    m_end->ClearDirty();
    PrepareSteps(filter, steps);
}

} // namespace Tessik::Audio::DSP
