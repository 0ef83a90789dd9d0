#include "datamodel/proxies/CaptureParamTimerProxy.h"

#include "core/Lock.h"

#include <cmath>

namespace Tessik::DataModel::Objects {

CConstCaptureParamTimerProxy::CConstCaptureParamTimerProxy(const TIConstCaptureParam* source,
                                                           System::ITimerProvider* timerProvider)
    : CTimerProxyBase(timerProvider), m_source(source), m_value(source->GetValue())
{
    Connect(source->GetValueChangedEvent(), *source);
}

CConstCaptureParamTimerProxy::~CConstCaptureParamTimerProxy()
{
    Disconnect();
}

bool CConstCaptureParamTimerProxy::Differs(double a, double b)
{
    return !std::isunordered(a, b) && a != b;
}

void CConstCaptureParamTimerProxy::Refresh()
{
    if (IsRunning())
        Update();
}

void CConstCaptureParamTimerProxy::Update()
{
    // Most ticks find nothing noted, no polling and no capture to relay: they take no lock. A change noted
    // just after this look waits for the next tick, as one noted just after the locked look would.
    if (!m_valuePending && !m_polling && m_captured == m_sourceCaptured)
        return;
    Core::CLockGuard guard(m_lock);
    if (!AreUpdatesEnabled())
        return;
    const CCaptureStep step = BeginCaptureRelay();
    const bool polling = m_polling;
    if (m_valuePending.exchange(false) || polling) {
        const double value = m_source->GetValue();
        const bool changed = Differs(value, m_value);
        m_value = value;
        if (changed || !polling)
            m_valueChangedEvent.Notify();
    }
    EndCaptureRelay(step);
}

CCaptureParamTimerProxy::CCaptureParamTimerProxy(TICaptureParam* source, System::ITimerProvider* timerProvider)
    : CConstCaptureParamTimerProxy(source, timerProvider), m_writableSource(source)
{
}

// The copy takes what the source kept (a clamped value, say), so the proxy never shows a value the source
// refused; the source's own notification during the write is not reported again.
void CCaptureParamTimerProxy::SetValue(double value)
{
    const double before = m_value;
    const bool pending = m_valuePending;
    m_writableSource->SetValue(value);
    m_valuePending = false;
    m_value = m_writableSource->GetValue();
    if (Differs(m_value, before) || pending)
        m_valueChangedEvent.Notify();
}

bool CCaptureParamTimerProxy::SetValueAsText(const char* text)
{
    const bool accepted = m_writableSource->SetValueAsText(text);
    Refresh();
    return accepted;
}

} // namespace Tessik::DataModel::Objects
