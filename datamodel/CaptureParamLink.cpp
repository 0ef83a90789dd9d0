/*
 * Carries a source parameter's value to a target parameter through one mapping, either as the
 * mapped value itself or as an offset by the change since the last update. The setters store their
 * setting and, unless the link is modify-only, call Update at once. Update remembers the source
 * value it handled, and the next relative move or modify-only check is measured from it.
 */
#include "datamodel/CaptureParamLink.h"

#include "math/ScaleFunctions.h"
#include "math/StatelessFunctions.h"

namespace Tessik::DataModel::Objects {

CCaptureParamLink::CCaptureParamLink(TIConstCaptureParam* source, TICaptureParam* target)
    : TCaptureObjectLink(source, target), m_curve(&Math::GetIdentityFunction(), false)
{
    // The base attached the target before this object existed.
    ConnectToObject();
}

CCaptureParamLink::~CCaptureParamLink()
{
    // Must run here: from the base's destructor, virtual calls would no longer reach this class's
    // DisconnectFromObject.
    Disconnect();
}

void CCaptureParamLink::UpdateUnlessModifyOnly()
{
    if (!IsModifyOnly())
        Update();
}

void CCaptureParamLink::SetReverse(bool reverse)
{
    if (reverse == m_reverse)
        return;
    m_reverse = reverse;
    UpdateUnlessModifyOnly();
    // Notified after the update, so listeners find the target already rewritten.
    m_reverseChangedEvent.Notify();
}

void CCaptureParamLink::SetRelative(bool relative)
{
    if (relative == m_relative)
        return;
    m_relative = relative;
    if (!relative)
        UpdateUnlessModifyOnly();
}

void CCaptureParamLink::SetNormalized(bool normalized)
{
    if (normalized == m_normalized)
        return;
    m_normalized = normalized;
    UpdateUnlessModifyOnly();
}

void CCaptureParamLink::SetResponseCurve(int kind)
{
    const Math::IFunction* forward = nullptr;
    const Math::IFunction* inverse = nullptr;
    Math::GetScaleFunctions(kind, forward, inverse);
    // A kind that leaves forward null ends as the identity through SetFunction.
    SetFunction(forward, false);
}

void CCaptureParamLink::SetFunction(const Math::IFunction* function, bool owned)
{
    // The identity is a shared object, so ownership is dropped along with the null.
    if (function == nullptr)
        function = &Math::GetIdentityFunction(), owned = false;
    m_curve.Set(function, owned);
    UpdateUnlessModifyOnly();
}

double CCaptureParamLink::Map(double x) const
{
    // Reads both descriptions, so source and target must be set; Update checks them first.
    return MapValue(*m_curve.GetObject(), GetSource()->GetInfo(), GetTarget()->GetInfo(), x, m_normalized, m_reverse);
}

void CCaptureParamLink::Update()
{
    TIConstCaptureParam* source = GetSource();
    if (source == nullptr)
        return;
    const double v = source->GetValue();
    TICaptureParam* target = GetTarget();
    if (target != nullptr && !(IsModifyOnly() && v == m_lastSourceValue)) {
        if (!m_relative)
            target->SetValue(Map(v));
        else {
            const IConstParamInfo& info = target->GetInfo();
            // If Map doubles, a source going from 2 to 5 moves a target at 10 to 10 + 10 - 4 = 16,
            // which a maximum of 12 cuts to 12.
            const double moved = target->GetValue() + Map(v) - Map(m_lastSourceValue);
            target->SetValue(LimitToRange(moved, info.GetMin(), info.GetMax()));
        }
    }
    // Stored last, because the relative branch needs the old value, and stored even without a
    // target.
    m_lastSourceValue = v;
}

void CCaptureParamLink::OnEnabled()
{
    // A relative link starts from the present value and moves the target by nothing.
    if (GetSource() != nullptr)
        m_lastSourceValue = GetSource()->GetValue();
}

void CCaptureParamLink::DisconnectFromObject()
{
    if (GetTarget() != nullptr)
        GetTarget()->GetInfo().GetInfoChangedEvent().RemoveListener(static_cast<Core::INotify*>(&m_targetInfoCommand));
}

void CCaptureParamLink::ConnectToObject()
{
    if (GetTarget() != nullptr)
        GetTarget()->GetInfo().GetInfoChangedEvent().AddListener(&m_targetInfoCommand);
}

void CCaptureParamLink::OnTargetInfoChanged()
{
    // A new target range can change what Map yields.
    if (!IsModifyOnly())
        OnSourceValueChanged();
}

} // namespace Tessik::DataModel::Objects
