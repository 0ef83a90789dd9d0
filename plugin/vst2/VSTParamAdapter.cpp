#include "plugin/vst2/VSTParamAdapter.h"

#include "core/LimitToRange.h"
#include "platform/vst2/AudioEffectX.h"
#include "plugin/HostValueMapping.h"

#include <algorithm>
#include <cmath>

namespace TessikExt::VSTPlugin {

CVSTParamAdapter::CVSTParamAdapter()
    : m_beginEditCommand(this, &CVSTParamAdapter::SendBeginEdit),
      m_endEditCommand(this, &CVSTParamAdapter::SendEndEdit),
      m_automationCommand(this, &CVSTParamAdapter::SendPendingAutomation)
{
}

void CVSTParamAdapter::Init(AudioEffectX* plug, const IConstParamInfo& info, const IMIDICCSetting* setting,
                            std::int32_t hostIndex, IThreadInvoker* invoker)
{
    m_info.CopyFrom(info);
    m_controlSetting = setting;
    m_hostIndex = hostIndex;
    m_plug.store(plug);
    m_invoker.store(invoker);
}

void CVSTParamAdapter::CountChange()
{
    if (m_changeCount != nullptr)
        m_changeCount->fetch_add(1, std::memory_order_release);
}

void CVSTParamAdapter::Detach()
{
    m_plug.store(nullptr);
    m_invoker.store(nullptr);
}

double CVSTParamAdapter::ToNormalised(double plain) const
{
    if (m_controlSetting != nullptr)
        return Tessik::Audio::Plugin::ToNormalised(m_info, *m_controlSetting, plain);
    const double position = m_info.GetPositionMapper()->ValueToPosition(plain);
    return position > 0.0 ? std::min(position, 1.0) : 0.0;
}

double CVSTParamAdapter::FromNormalised(double normalised) const
{
    if (m_controlSetting != nullptr)
        return Tessik::Audio::Plugin::FromNormalised(m_info, *m_controlSetting, normalised);
    return m_info.GetPositionMapper()->PositionToValue(normalised);
}

void CVSTParamAdapter::SetFromHost(float normalised)
{
    // A host value is 0 to 1; NaN is no value at all and would reach the model as one.
    if (std::isnan(normalised))
        return;
    normalised = std::clamp(normalised, 0.0f, 1.0f);
    // The host echoes what it was told; the echo of SetPlainValue is known without converting again.
    if (normalised == m_echo.load(std::memory_order_relaxed) || normalised == GetNormalised())
        return;
    const double value = FromNormalised(normalised);
    if (m_value.exchange(value, std::memory_order_relaxed) != value) {
        CountChange();
        m_valueChanged.Notify();
    }
}

float CVSTParamAdapter::GetNormalised() const
{
    return static_cast<float>(ToNormalised(GetValue()));
}

void CVSTParamAdapter::SetPlainValue(double value)
{
    const double old = m_value.exchange(value, std::memory_order_relaxed);
    if (AudioEffectX* plug = m_plug.load()) {
        const float normalised = static_cast<float>(ToNormalised(value));
        m_echo.store(normalised, std::memory_order_relaxed);
        plug->setParameter(m_hostIndex, normalised);
        m_echo.store(kNoEcho, std::memory_order_relaxed);
    }
    if (value != old) {
        CountChange();
        m_valueChanged.Notify();
    }
}

void CVSTParamAdapter::SetPublishedValue(double value)
{
    if (m_value.exchange(value, std::memory_order_relaxed) != value) {
        CountChange();
        m_valueChanged.Notify();
    }
}

void CVSTParamAdapter::SetValue(double value)
{
    const bool changed = m_value.exchange(value, std::memory_order_relaxed) != value;
    if (changed)
        CountChange();
    const float normalised = static_cast<float>(ToNormalised(value));
    if (m_hostNotification.load() && m_captured.load()) {
        // Inside a gesture the host records automation.
        if (!PostAutomation(normalised))
            if (AudioEffectX* plug = m_plug.load())
                plug->setParameterAutomated(m_hostIndex, normalised);
    } else if (AudioEffectX* plug = m_plug.load()) {
        // Keeps the host's value in step without recording.
        plug->setParameter(m_hostIndex, normalised);
    }
    if (changed)
        m_valueChanged.Notify();
}

void CVSTParamAdapter::BeginCapture()
{
    if (m_captured.exchange(true))
        return;
    // A state being loaded brackets its values as a gesture too: that is no user's, and a host in touch
    // or latch mode would record it.
    if (m_hostNotification.load()) {
        m_hostEditOpen.store(true);
        if (!Post(m_beginEditCommand))
            SendBeginEdit();
    }
    m_beginCaptureEvent.Notify();
}

void CVSTParamAdapter::EndCapture()
{
    if (!m_captured.exchange(false))
        return;
    // Every begin the host was told of gets its end, whatever the notification switch says now.
    if (m_hostEditOpen.exchange(false))
        if (!Post(m_endEditCommand))
            SendEndEdit();
    m_endCaptureEvent.Notify();
}

char* CVSTParamAdapter::GetValueAsText() const
{
    return Tessik::DataModel::Objects::FormatValue(m_info, GetValue());
}

bool CVSTParamAdapter::ParseText(const char* text, double& value) const
{
    double typed = 0.0;
    if (!Tessik::DataModel::Objects::ParseTypedValue(m_info, text, typed))
        return false;
    value = Tessik::Math::LimitToRange(typed, m_info.GetMin(), m_info.GetMax());
    return true;
}

bool CVSTParamAdapter::SetValueAsText(const char* text)
{
    double value = 0.0;
    if (!ParseText(text, value))
        return false;
    SetValue(value);
    return true;
}

bool CVSTParamAdapter::Post(Tessik::Core::ICommand& command)
{
    IThreadInvoker* invoker = m_invoker.load();
    return invoker != nullptr && !invoker->IsInvokerThread() && invoker->InvokeAsync(&command, false);
}

bool CVSTParamAdapter::PostAutomation(float normalised)
{
    IThreadInvoker* invoker = m_invoker.load();
    if (invoker == nullptr || invoker->IsInvokerThread())
        return false;
    m_pendingAutomation.store(normalised);
    // Already queued: that command sends this value when it runs.
    if (m_automationQueued.exchange(true))
        return true;
    if (invoker->InvokeAsync(&m_automationCommand, false))
        return true;
    m_automationQueued.store(false);
    return false;
}

void CVSTParamAdapter::SendBeginEdit()
{
    if (AudioEffectX* plug = m_plug.load())
        plug->beginEdit(m_hostIndex);
}

void CVSTParamAdapter::SendEndEdit()
{
    if (AudioEffectX* plug = m_plug.load())
        plug->endEdit(m_hostIndex);
}

void CVSTParamAdapter::SendPendingAutomation()
{
    // Cleared before the value is read: a value stored after the read posts a command of its own.
    m_automationQueued.store(false);
    const float normalised = m_pendingAutomation.load();
    // The host hears the value; the parameter holds it already and is not set again: a load on another thread
    // may give it a later value meanwhile, which this must not undo. A value it no longer holds is not sent.
    if (normalised != GetNormalised())
        return;
    if (AudioEffectX* plug = m_plug.load()) {
        m_echo.store(normalised, std::memory_order_relaxed);
        plug->setParameterAutomated(m_hostIndex, normalised);
        m_echo.store(kNoEcho, std::memory_order_relaxed);
    }
}

} // namespace TessikExt::VSTPlugin
