/*
 * A write stores the new goal in m_value and notifies; the embedded link, whose source is this
 * object, hears it and glides the target there. Changes of the target from elsewhere come back
 * through a listener and become the new value. Connect detaches an earlier target first, then
 * aligns description and value before the link's source and the listeners are attached.
 */
#include "datamodel/CaptureParamAnimation.h"

#include <cmath>

namespace Tessik::DataModel::Objects {

CCaptureParamAnimation::CCaptureParamAnimation(System::ITimerProvider* timers, TICaptureParam* target,
                                               const System::IPerformanceCounter* counter)
    : m_link(timers, nullptr, nullptr, counter)
{
    m_link.Enable(true);
    if (target != nullptr)
        Connect(target);
}

CCaptureParamAnimation::~CCaptureParamAnimation()
{
    Disconnect();
}

void CCaptureParamAnimation::Connect(TICaptureParam* target)
{
    if (target == nullptr)
        return;
    Disconnect();
    CopyTargetInfo(*target);
    m_link.SetTarget(target);
    SetValue(target->GetValue());
    // Source and target are equal now: attaching starts no transition.
    m_link.SetSource(this);
    target->GetValueChangedEvent().AddListener(&m_targetValueListener);
    target->GetInfo().GetInfoChangedEvent().AddListener(&m_targetInfoListener);
}

void CCaptureParamAnimation::Disconnect()
{
    // The link holds the only pointer to the target, so the listeners are removed before it lets
    // go.
    if (TICaptureParam* target = m_link.GetTarget()) {
        target->GetValueChangedEvent().RemoveListener(static_cast<Core::INotify*>(&m_targetValueListener));
        target->GetInfo().GetInfoChangedEvent().RemoveListener(static_cast<Core::INotify*>(&m_targetInfoListener));
    }
    m_link.Disconnect();
}

void CCaptureParamAnimation::SetValue(double value)
{
    m_settingValue = true;
    if (value != m_value) {
        m_value = value;
        m_valueChangedEvent.Notify();
    }
    m_settingValue = false;
}

bool CCaptureParamAnimation::SetValueAsText(const char* text)
{
    double value = 0;
    if (!ParseTypedValue(m_info, text, value))
        return false;
    // Typed input is limited here, unlike in SetValue: with a range of 0 to 10, 12 becomes 10.
    SetValue(LimitToRange(value, m_info.GetMin(), m_info.GetMax()));
    return true;
}

char* CCaptureParamAnimation::GetValueAsText() const
{
    return FormatValue(m_info, m_value);
}

void CCaptureParamAnimation::Enable(bool enable)
{
    if (enable == m_enabled)
        return;
    m_enabled = enable;
    // Duration 0 ends a running glide at once unless paused; m_duration keeps the length for the
    // next Enable(true).
    m_link.SetDuration(enable ? m_duration : 0);
    m_enableChangedEvent.Notify();
}

void CCaptureParamAnimation::SetDuration(int milliseconds)
{
    m_duration = milliseconds;
    if (m_enabled)
        m_link.SetDuration(milliseconds);
}

void CCaptureParamAnimation::CopyTargetInfo(const TICaptureParam& target)
{
    m_info.AssignParam(target.GetInfo());
    if (m_typeOverride >= 0 && m_typeOverride <= 3)
        m_info.SetType(m_typeOverride);
}

void CCaptureParamAnimation::MirrorTargetInfo()
{
    if (TICaptureParam* target = m_link.GetTarget())
        CopyTargetInfo(*target);
}

void CCaptureParamAnimation::OnTargetValueChanged()
{
    TICaptureParam* target = m_link.GetTarget();
    // Steps of the glide must not become the goal: on the way from 0 to 10, a target at 4 would
    // replace 10 and end the glide there.
    if (target == nullptr || m_settingValue || m_link.IsStepping())
        return;
    SetValue(target->GetValue());
}

} // namespace Tessik::DataModel::Objects
