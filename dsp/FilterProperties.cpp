/*
 * Stores filter values of five kinds (parameters, strings, curves, surfaces, custom properties),
 * each with one dirty flag per entry. CFilterProperties is sized first, then AssignChanged merges
 * flagged entries into it, and the flags collect there until ClearDirty. CFilterPropertiesAdapter
 * copies no values: after Bind it presents another object's values and flags, which SetWindow can
 * narrow for each kind.
 */
#include "dsp/FilterProperties.h"

#include "dsp/Filter.h"

#include <algorithm>

namespace Tessik::Audio::DSP {

namespace {

// Copies the flagged entries of one kind, flagging them in the target.
template <typename T>
bool AssignKind(const Containers::IConstValueVector<T>& source, const IConstDirtyFlags& sourceFlags,
                Containers::IValueVector<T>& target, IDirtyFlags& targetFlags)
{
    // The smallest of the four counts bounds every index. With 8 source entries and a target sized
    // for 5, entries 5 to 7 are ignored even when flagged.
    const int count = std::min({source.GetCount(), sourceFlags.GetCount(), target.GetCount(), targetFlags.GetCount()});
    bool copied = false;
    for (int i = 0; i < count; ++i) {
        if (!sourceFlags.Get(i).IsDirty())
            continue;
        target.SetValue(i, source.GetValue(i));
        targetFlags.Get(i).SetDirty();
        copied = true;
    }
    return copied;
}

template <typename T>
void ReleaseAll(Containers::IValueVector<T*>& items)
{
    for (int i = 0; i < items.GetCount(); ++i)
        items.SetValue(i, nullptr);
}

bool AnyDirty(const IConstDirtyFlags& flags)
{
    for (int i = 0; i < flags.GetCount(); ++i)
        if (flags.Get(i).IsDirty())
            return true;
    return false;
}

bool IsKnownKind(int kind)
{
    return kind >= 0 && kind < kValueKindsCount;
}

} // namespace

const IConstDirtyFlags& CFilterProperties::GetDirty(int kind) const
{
    // A kind outside 0 to kValueKindsCount - 1 must not index m_dirty, so it gets m_noFlags
    // instead.
    return IsKnownKind(kind) ? m_dirty[kind] : m_noFlags;
}

IDirtyFlags& CFilterProperties::GetDirty(int kind)
{
    return IsKnownKind(kind) ? m_dirty[kind] : m_noFlags;
}

void CFilterProperties::Resize(int params, int strings, int curves, int surfaces, int customProperties)
{
    m_params.Resize(params);
    m_strings.SetCount(strings);
    m_curves.SetCount(curves);
    m_surfaces.SetCount(surfaces);
    m_customProperties.SetCount(customProperties);
    // The order must match the numbering of the kind constants, because the same kind number
    // indexes both this array and m_dirty.
    const int counts[kValueKindsCount] = {params, strings, curves, surfaces, customProperties};
    for (int kind = 0; kind < kValueKindsCount; ++kind)
        m_dirty[kind].Resize(counts[kind]);
}

void CFilterProperties::ResizeToFilter(const IFilter& filter)
{
    Resize(filter.GetInputParamsInfo().GetCount(), filter.GetInputStringsInfo().GetCount(),
           filter.GetInputCurvesInfo().GetCount(), filter.GetInputSurfacesInfo().GetCount(),
           filter.GetInputCustomPropertiesInfo().GetCount());
}

// Merges rather than replaces: unflagged entries keep their value and any flag they already had.
// If one call brings entry 1 and the next entry 3, both are flagged afterwards. The source's own
// flags are not cleared here.
bool CFilterProperties::AssignChanged(const IConstFilterProperties& source)
{
    bool copied = AssignKind(source.GetParamsValues(), source.GetDirty(kParamsKind), m_params, m_dirty[kParamsKind]);
    // The |= always runs the copy; a short-circuiting || would skip the remaining kinds after the
    // first one that copied something.
    copied |= AssignKind(source.GetStringsValues(), source.GetDirty(kStringsKind), m_strings, m_dirty[kStringsKind]);
    copied |= AssignKind(source.GetCurvesValues(), source.GetDirty(kCurvesKind), m_curves, m_dirty[kCurvesKind]);
    copied |=
        AssignKind(source.GetSurfacesValues(), source.GetDirty(kSurfacesKind), m_surfaces, m_dirty[kSurfacesKind]);
    copied |= AssignKind(source.GetCustomPropertiesValues(), source.GetDirty(kCustomPropertiesKind), m_customProperties,
                         m_dirty[kCustomPropertiesKind]);
    return copied;
}

// Nulls the entries of the four pointer kinds but keeps counts and dirty flags, so a flagged entry
// can be null afterwards. Parameters stay as they are.
void CFilterProperties::ReleaseItems()
{
    ReleaseAll(m_strings);
    ReleaseAll(m_curves);
    ReleaseAll(m_surfaces);
    ReleaseAll(m_customProperties);
}

void CFilterProperties::ClearDirty()
{
    for (auto& flags : m_dirty)
        for (int i = 0; i < flags.GetCount(); ++i)
            flags.GetElement(i).ClearDirty();
}

bool IsKindDirty(const IConstFilterProperties& values, int kind)
{
    return AnyDirty(values.GetDirty(kind));
}

bool IsAnyDirty(const IConstFilterProperties& values)
{
    for (int kind = 0; kind < kValueKindsCount; ++kind)
        if (IsKindDirty(values, kind))
            return true;
    return false;
}

// The adapter keeps the pointer, so the source must outlive the binding; null detaches it. Each
// call also resets offset and count, so SetWindow has to come after Bind.
void CFilterPropertiesAdapter::Bind(const IConstFilterProperties* source)
{
    m_source = source;
    auto point = [](auto& window, const auto* vector) {
        window.SetSource(vector);
        window.SetOffset(0);
        window.SetCount(-1);
    };
    point(m_params, source != nullptr ? &source->GetParamsValues() : nullptr);
    point(m_strings, source != nullptr ? &source->GetStringsValues() : nullptr);
    point(m_curves, source != nullptr ? &source->GetCurvesValues() : nullptr);
    point(m_surfaces, source != nullptr ? &source->GetSurfacesValues() : nullptr);
    point(m_customProperties, source != nullptr ? &source->GetCustomPropertiesValues() : nullptr);
    for (int kind = 0; kind < kValueKindsCount; ++kind)
        point(m_dirty[kind], source != nullptr ? &source->GetDirty(kind) : nullptr);
}

// Values and flags of a kind get the same offset and count, so that one index means the same entry
// in both. With offset 4 and count 3, both cover source entries 4 to 6.
void CFilterPropertiesAdapter::SetWindow(int kind, int offset, int count)
{
    if (!IsKnownKind(kind))
        return;
    auto set = [offset, count](auto& window) {
        window.SetOffset(offset);
        window.SetCount(count);
    };
    switch (kind) {
    case kParamsKind:
        set(m_params);
        break;
    case kStringsKind:
        set(m_strings);
        break;
    case kCurvesKind:
        set(m_curves);
        break;
    case kSurfacesKind:
        set(m_surfaces);
        break;
    // Unknown kinds have already returned, which leaves the custom properties for this branch.
    default:
        set(m_customProperties);
        break;
    }
    set(m_dirty[kind]);
}

// Flag indices count from the window's offset, like those of the values.
const IConstDirtyFlags& CFilterPropertiesAdapter::GetDirty(int kind) const
{
    return IsKnownKind(kind) ? m_dirty[kind] : m_noFlags;
}

} // namespace Tessik::Audio::DSP
