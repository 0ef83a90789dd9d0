// A filter's input value set: one vector per value kind and one dirty flag per value saying what changed
// since the filter last took it, and the window over a value set that a wrapper shows its inner filter.
#pragma once

#include "core/Collections.h"
#include "core/ContainerAdapters.h"
#include "core/Dirty.h"
#include "dsp/FilterValueItems.h"
#include "dsp/ParamsValues.h"

namespace Tessik::Audio::DSP {

class IFilter;

using IConstDirtyFlags = Containers::IConstVector<Core::IDirty>;
using IDirtyFlags = Containers::IVector<Core::IDirty>;
using CDirtyFlags = CoreUtilities::TDynamicCollection<Core::CDirty, Core::IDirty>;

class IConstFilterProperties
{
public:
    virtual const Containers::IConstValueVector<double>& GetParamsValues() const = 0;
    virtual const IConstItemValues<IStringItem>& GetStringsValues() const = 0;
    virtual const IConstItemValues<ICurveItem>& GetCurvesValues() const = 0;
    virtual const IConstItemValues<ISurfaceItem>& GetSurfacesValues() const = 0;
    virtual const IConstItemValues<ICustomPropertyItem>& GetCustomPropertiesValues() const = 0;
    // The flags of one kind (EValueKind); no flags for an unknown kind.
    virtual const IConstDirtyFlags& GetDirty(int kind) const = 0;
    virtual ~IConstFilterProperties() = default;
};

// Setting an item entry references the new item, then releases the one it replaces.
class IFilterProperties : public virtual IConstFilterProperties
{
public:
    using IConstFilterProperties::GetCurvesValues;
    using IConstFilterProperties::GetCustomPropertiesValues;
    using IConstFilterProperties::GetDirty;
    using IConstFilterProperties::GetParamsValues;
    using IConstFilterProperties::GetStringsValues;
    using IConstFilterProperties::GetSurfacesValues;

    virtual Containers::IValueVector<double>& GetParamsValues() = 0;
    virtual IItemValues<IStringItem>& GetStringsValues() = 0;
    virtual IItemValues<ICurveItem>& GetCurvesValues() = 0;
    virtual IItemValues<ISurfaceItem>& GetSurfacesValues() = 0;
    virtual IItemValues<ICustomPropertyItem>& GetCustomPropertiesValues() = 0;
    virtual IDirtyFlags& GetDirty(int kind) = 0;
};

// Has no lock: its owner serialises writers and readers. Item indices are not checked.
class CFilterProperties : public virtual IFilterProperties
{
public:
    CFilterProperties() = default;
    CFilterProperties(const CFilterProperties& other) = default;
    CFilterProperties& operator=(const CFilterProperties& other) = default;

    const Containers::IConstValueVector<double>& GetParamsValues() const override { return m_params; }
    const IConstItemValues<IStringItem>& GetStringsValues() const override { return m_strings; }
    const IConstItemValues<ICurveItem>& GetCurvesValues() const override { return m_curves; }
    const IConstItemValues<ISurfaceItem>& GetSurfacesValues() const override { return m_surfaces; }
    const IConstItemValues<ICustomPropertyItem>& GetCustomPropertiesValues() const override
    {
        return m_customProperties;
    }
    const IConstDirtyFlags& GetDirty(int kind) const override;

    Containers::IValueVector<double>& GetParamsValues() override { return m_params; }
    IItemValues<IStringItem>& GetStringsValues() override { return m_strings; }
    IItemValues<ICurveItem>& GetCurvesValues() override { return m_curves; }
    IItemValues<ISurfaceItem>& GetSurfacesValues() override { return m_surfaces; }
    IItemValues<ICustomPropertyItem>& GetCustomPropertiesValues() override { return m_customProperties; }
    IDirtyFlags& GetDirty(int kind) override;

    // Every kind's values and flags to the given counts; entries that stay keep their values and flags.
    void Resize(int params, int strings, int curves, int surfaces, int customProperties);
    // Counts from the filter's input descriptions.
    void ResizeToFilter(const IFilter& filter);
    // Every entry to its description's default (new items with copies of the defaults), all flagged.
    void LoadDefaults(const IFilter& filter);
    // Copies the entries the source flags (shared items, not copies), flagging them here. Counts may
    // differ: only the common entries are visited. True when anything was copied.
    bool AssignChanged(const IConstFilterProperties& source);
    // Leaves every item slot null; counts and parameter values stay.
    void ReleaseItems();
    void ClearDirty();

private:
    CDynamicParamsValues m_params;
    TItemValues<const char*> m_strings;
    TItemValues<const Math::IFunction&> m_curves;
    TItemValues<const Math::IBinaryFunction&> m_surfaces;
    TItemValues<const DataModel::Objects::IDynamicPropertyValue&> m_customProperties;
    CDirtyFlags m_dirty[kValueKindsCount];
    CDirtyFlags m_noFlags;
};

bool IsKindDirty(const IConstFilterProperties& values, int kind);
bool IsAnyDirty(const IConstFilterProperties& values);

// A window (offset, count) of each kind of a source value set, its dirty flags included. Count -1
// follows the source. Owns nothing.
class CFilterPropertiesAdapter : public virtual IConstFilterProperties
{
public:
    explicit CFilterPropertiesAdapter(const IConstFilterProperties* source = nullptr) { Bind(source); }
    CFilterPropertiesAdapter(const CFilterPropertiesAdapter&) = delete;
    CFilterPropertiesAdapter& operator=(const CFilterPropertiesAdapter&) = delete;

    // Whole windows over the new source.
    void Bind(const IConstFilterProperties* source);
    void SetWindow(int kind, int offset, int count);
    const IConstFilterProperties* GetSource() const { return m_source; }

    const Containers::IConstValueVector<double>& GetParamsValues() const override { return m_params; }
    const IConstItemValues<IStringItem>& GetStringsValues() const override { return m_strings; }
    const IConstItemValues<ICurveItem>& GetCurvesValues() const override { return m_curves; }
    const IConstItemValues<ISurfaceItem>& GetSurfacesValues() const override { return m_surfaces; }
    const IConstItemValues<ICustomPropertyItem>& GetCustomPropertiesValues() const override
    {
        return m_customProperties;
    }
    const IConstDirtyFlags& GetDirty(int kind) const override;

private:
    template <typename T>
    using TWindow = Containers::TConstValueVectorAdapter<T>;
    using CFlagsWindow = Containers::TConstVectorAdapter<Core::IDirty>;

    const IConstFilterProperties* m_source = nullptr;
    TWindow<double> m_params;
    TWindow<IStringItem*> m_strings;
    TWindow<ICurveItem*> m_curves;
    TWindow<ISurfaceItem*> m_surfaces;
    TWindow<ICustomPropertyItem*> m_customProperties;
    CFlagsWindow m_dirty[kValueKindsCount];
    CFlagsWindow m_noFlags;
};

} // namespace Tessik::Audio::DSP
