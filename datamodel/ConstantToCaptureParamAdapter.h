// A constant function object (a formula without variables) shown as a read-only parameter whose value is
// the constant's result, computed on every read. Parametrized objects derive from it and fire its events.
#pragma once

#include "datamodel/CaptureParam.h"
#include "math/Constants.h"
#include "math/OwnershipWithClone.h"

namespace Tessik::DataModel::Objects {

class CConstantToCaptureParamAdapter : public virtual TIConstCaptureObject<double, IConstParamInfo>
{
public:
    // Without a constant the adapter holds a constant of 0 of its own.
    explicit CConstantToCaptureParamAdapter(const Math::IConstant* constant = nullptr, bool owned = true);
    CConstantToCaptureParamAdapter(const CConstantToCaptureParamAdapter&) = delete;
    CConstantToCaptureParamAdapter& operator=(const CConstantToCaptureParamAdapter&) = delete;

    double GetValue() const override { return (*m_constant.GetObject())(); }
    Core::IEventProvider& GetValueChangedEvent() const override { return m_valueChangedEvent; }
    Core::IEventProvider& GetBeginCaptureEvent() const override { return m_beginCaptureEvent; }
    Core::IEventProvider& GetEndCaptureEvent() const override { return m_endCaptureEvent; }
    bool IsCaptured() const override { return m_captured; }
    const IConstParamInfo& GetInfo() const override { return m_info; }
    char* GetValueAsText() const override { return FormatValue(m_info, GetValue()); }

protected:
    CParamInfo m_info;
    Core::TOwnershipWithClone<Math::IConstant> m_constant;
    bool m_captured = false;
    mutable Core::CEventProvider m_valueChangedEvent;
    mutable Core::CEventProvider m_beginCaptureEvent;
    mutable Core::CEventProvider m_endCaptureEvent;
};

} // namespace Tessik::DataModel::Objects
