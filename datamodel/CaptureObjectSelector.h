// A model object that stands for one of several model objects of its kind, chosen by an index: its value,
// capture state, events and description are those of the selected target. Switching the index moves every
// view to the new target at once and tells the selector's listeners.
#pragma once

#include "core/Command.h"
#include "datamodel/CaptureObject.h"
#include "datamodel/Connect.h"
#include "datamodel/CustomPropertyInfo.h"
#include "datamodel/EventProviderWrapper.h"

#include <algorithm>
#include <vector>

namespace Tessik::DataModel {

namespace Detail {

template <class X>
struct TCaptureObjectOf;

template <class V, class I>
struct TCaptureObjectOf<TIConstCaptureObject<V, I>>
{
    using Value = V;
    using Info = I;
};

template <class V, class I>
struct TCaptureObjectOf<TICaptureObject<V, I>>
{
    using Value = V;
    using Info = I;
};

} // namespace Detail

// Targets are not owned: whoever destroys them first disconnects the selector (or destroys it).
template <class IExposed, class CInfo, class TTarget = IExposed>
class TConstCaptureObjectSelector : public virtual IExposed, public virtual Core::IDisconnect
{
public:
    using ValueType = typename Detail::TCaptureObjectOf<IExposed>::Value;
    using IInfo = typename Detail::TCaptureObjectOf<IExposed>::Info;

    TConstCaptureObjectSelector() : m_infoListener(this, &TConstCaptureObjectSelector::UpdateInfo) {}
    TConstCaptureObjectSelector(const TConstCaptureObjectSelector&) = delete;
    TConstCaptureObjectSelector& operator=(const TConstCaptureObjectSelector&) = delete;
    ~TConstCaptureObjectSelector() override
    {
        // Listeners hear the switch to no target (and the end of a capture in progress).
        SetSelectedIndex(-1);
    }

    // Null entries are allowed and count as targets that are not valid.
    virtual void AddTarget(TTarget* target) { m_targets.push_back(target); }

    // The index is limited to [-1, count]; count itself is a selection without a valid target.
    virtual void SetSelectedIndex(int index)
    {
        index = std::max(std::min(index, GetTargetsCount()), -1);
        if (index == m_index)
            return;
        if (TTarget* old = GetTarget())
            old->GetInfo().GetInfoChangedEvent().RemoveListener(&m_infoListener);
        const bool wasCaptured = IsCaptured();
        m_index = index;
        if (TTarget* target = GetTarget()) {
            m_valueRelay.SetSource(&target->GetValueChangedEvent());
            m_beginRelay.SetSource(&target->GetBeginCaptureEvent());
            m_endRelay.SetSource(&target->GetEndCaptureEvent());
            target->GetInfo().GetInfoChangedEvent().AddListener(m_infoListener);
        } else
            DetachRelays();
        UpdateInfo();
        const bool captured = IsCaptured();
        if (!wasCaptured && captured)
            m_beginRelay.Notify();
        m_valueRelay.Notify();
        if (wasCaptured && !captured)
            m_endRelay.Notify();
    }

    virtual int GetSelectedIndex() const { return m_index; }
    virtual bool IsTargetValid() const { return GetTarget() != nullptr; }
    int GetTargetsCount() const { return static_cast<int>(m_targets.size()); }

    ValueType GetValue() const override
    {
        if (const TTarget* target = GetTarget())
            return target->GetValue();
        if constexpr (requires { m_info.GetDefaultValue(); })
            return m_info.GetDefaultValue();
        else
            return m_info.GetDefault();
    }
    Core::IEventProvider& GetValueChangedEvent() const override { return m_valueRelay; }
    Core::IEventProvider& GetBeginCaptureEvent() const override { return m_beginRelay; }
    Core::IEventProvider& GetEndCaptureEvent() const override { return m_endRelay; }
    bool IsCaptured() const override
    {
        const TTarget* target = GetTarget();
        return target != nullptr && target->IsCaptured();
    }
    const IInfo& GetInfo() const override { return m_info; }
    char* GetValueAsText() const override
    {
        const TTarget* target = GetTarget();
        return target != nullptr ? target->GetValueAsText() : nullptr;
    }

    // No value or capture notification; the description keeps its last content but lets go of the target's
    // metadata, which goes with the target.
    void Disconnect() override
    {
        if (TTarget* target = GetTarget())
            target->GetInfo().GetInfoChangedEvent().RemoveListener(&m_infoListener);
        if (m_info.GetMetadata() != nullptr)
            m_info.AdoptMetadata(nullptr, false);
        DetachRelays();
        m_targets.clear();
        m_index = -1;
    }

protected:
    // Looked up at every call from the stored index.
    TTarget* GetTarget() const
    {
        return m_index >= 0 && m_index < GetTargetsCount() ? m_targets[static_cast<std::size_t>(m_index)] : nullptr;
    }

private:
    // The selected target's description, with its metadata itself (neither copied nor owned).
    void UpdateInfo()
    {
        if (const TTarget* target = GetTarget()) {
            const IInfo& info = target->GetInfo();
            CopyInfo(info);
            m_info.AdoptMetadata(info.GetMetadata(), false);
        } else
            CopyInfo(CInfo());
    }

    void CopyInfo(const IInfo& info)
    {
        if constexpr (requires { m_info.GetDefaultValue(); })
            m_info.Assign(info);
        else
            m_info.CopyFrom(info);
    }

    void DetachRelays()
    {
        m_valueRelay.SetSource(nullptr);
        m_beginRelay.SetSource(nullptr);
        m_endRelay.SetSource(nullptr);
    }

    mutable Core::CEventProviderWrapper m_valueRelay;
    mutable Core::CEventProviderWrapper m_beginRelay;
    mutable Core::CEventProviderWrapper m_endRelay;
    CInfo m_info;
    Core::TCommand<TConstCaptureObjectSelector> m_infoListener;
    std::vector<TTarget*> m_targets;
    int m_index = -1;
};

// Adds writes and capture gestures, forwarded to the selected target; ignored without one.
template <class IWritable, class IConst, class CInfo>
class TCaptureObjectSelector : public virtual IWritable, public TConstCaptureObjectSelector<IConst, CInfo, IWritable>
{
    using Base = TConstCaptureObjectSelector<IConst, CInfo, IWritable>;

public:
    using typename Base::ValueType;

    void SetValue(ValueType value) override
    {
        if (IWritable* target = this->GetTarget())
            target->SetValue(value);
    }
    bool SetValueAsText(const char* text) override
    {
        IWritable* target = this->GetTarget();
        return target != nullptr && target->SetValueAsText(text);
    }
    void BeginCapture() override
    {
        if (IWritable* target = this->GetTarget())
            target->BeginCapture();
    }
    void EndCapture() override
    {
        if (IWritable* target = this->GetTarget())
            target->EndCapture();
    }
};

namespace Objects {

using CConstParamSelector = TConstCaptureObjectSelector<TIConstCaptureObject<double, IConstParamInfo>, CParamInfo>;
using CParamSelector = TCaptureObjectSelector<TICaptureObject<double, IConstParamInfo>,
                                              TIConstCaptureObject<double, IConstParamInfo>, CParamInfo>;
using CConstStringSelector =
    TConstCaptureObjectSelector<TIConstCaptureObject<const char*, IConstStringInfo>, CStringInfo>;
using CStringSelector = TCaptureObjectSelector<TICaptureObject<const char*, IConstStringInfo>,
                                               TIConstCaptureObject<const char*, IConstStringInfo>, CStringInfo>;
using CConstCustomPropertySelector =
    TConstCaptureObjectSelector<TIConstCaptureObject<const IDynamicPropertyValue&, IConstCustomPropertyInfo>,
                                CCustomPropertyInfo>;
using CCustomPropertySelector =
    TCaptureObjectSelector<TICaptureObject<const IDynamicPropertyValue&, IConstCustomPropertyInfo>,
                           TIConstCaptureObject<const IDynamicPropertyValue&, IConstCustomPropertyInfo>,
                           CCustomPropertyInfo>;

} // namespace Objects

} // namespace Tessik::DataModel
