// The common body of curve and surface descriptions: a full parameter description per axis (the last is
// the value axis) and a default function, explicit or flat at the value axis's default.
#pragma once

#include "core/Command.h"
#include "datamodel/ObjectInfo.h"
#include "datamodel/ParamInfo.h"

#include <memory>

namespace Tessik::DataModel::Objects {

template <class IWritable, class F, class Flat, int Axes>
class TFunctionInfo : public CObjectInfo, public virtual IWritable
{
public:
    using AxisInfos = const IConstParamInfo* [Axes];

    ~TFunctionInfo() override { UnregisterAxes(); }

    // The explicit default, or the flat one, built from the value axis's current default. The reference
    // holds until the next axis change, SetDefault or CopyFrom.
    const F& GetDefault() const override
    {
        if (m_explicitDefault)
            return *m_explicitDefault;
        if (!m_flatDefault)
            m_flatDefault = std::make_unique<Flat>(m_axes[Axes - 1].GetDefault());
        return *m_flatDefault;
    }

    void SetDefault(const F& function) override
    {
        std::unique_ptr<const F> clone(function.Clone());
        m_flatDefault.reset();
        m_explicitDefault = std::move(clone);
        NotifyInfoChanged();
    }

    using IWritable::CopyFrom;
    void CopyFrom(const IConstObjectInfo& other) override { CObjectInfo::CopyFrom(other); }

protected:
    TFunctionInfo(const char* name, const char* comment) : CObjectInfo(name, comment, nullptr) { RegisterAxes(); }

    TFunctionInfo(const char* name, const char* comment, const AxisInfos& axes, const F* explicitDefault)
        : CObjectInfo(name, comment, nullptr), m_explicitDefault(explicitDefault ? explicitDefault->Clone() : nullptr)
    {
        for (int i = 0; i < Axes; ++i)
            m_axes[i].CopyFrom(*axes[i]);
        RegisterAxes();
    }

    TFunctionInfo(const IConstObjectInfo& other, const AxisInfos& axes, const F* explicitDefault)
        : CObjectInfo(other), m_explicitDefault(explicitDefault ? explicitDefault->Clone() : nullptr)
    {
        for (int i = 0; i < Axes; ++i)
            m_axes[i].CopyFrom(*axes[i]);
        RegisterAxes();
    }

    // The axes notify their own event, which the axis command passes on as one change of the description.
    void SetAxis(int index, const IConstParamInfo& info) { m_axes[index].CopyFrom(info); }
    const CParamInfo& GetAxis(int index) const { return m_axes[index]; }
    const F* GetExplicitDefault() const { return m_explicitDefault.get(); }

    void CopyAll(const IConstObjectInfo& other, const AxisInfos& axes, const F& defaultFunction)
    {
        // The source may be this description, its default the flat one: clone before anything is dropped.
        std::unique_ptr<const F> clone(defaultFunction.Clone());
        UnregisterAxes();
        CopyAllQuietly(other);
        for (int i = 0; i < Axes; ++i)
            if (axes[i] != &m_axes[i])
                m_axes[i].CopyFrom(*axes[i]);
        m_flatDefault.reset();
        m_explicitDefault = std::move(clone);
        RegisterAxes();
        NotifyInfoChanged();
    }

private:
    void OnAxisChanged()
    {
        m_flatDefault.reset();
        NotifyInfoChanged();
    }

    void RegisterAxes()
    {
        for (CParamInfo& axis : m_axes)
            axis.GetInfoChangedEvent().AddListener(&m_axisCommand);
    }

    void UnregisterAxes()
    {
        for (CParamInfo& axis : m_axes)
            axis.GetInfoChangedEvent().RemoveListener(static_cast<Core::INotify*>(&m_axisCommand));
    }

    CParamInfo m_axes[Axes];
    Core::TCommand<TFunctionInfo> m_axisCommand{this, &TFunctionInfo::OnAxisChanged};
    std::unique_ptr<const F> m_explicitDefault;
    mutable std::unique_ptr<const F> m_flatDefault;
};

} // namespace Tessik::DataModel::Objects
