/*
 * Relays a source's change and capture events in two stages: the listeners set flags, and a later
 * tick compares them with the state last announced. Connect attaches the listeners and starts the
 * timer, and Disconnect undoes both. BeginCaptureRelay returns a step for EndCaptureRelay, so
 * values relayed between the two fall inside the announced capture.
 */
#include "datamodel/proxies/TimerProxyBase.h"

#include "core/Lock.h"

namespace Tessik::DataModel {

CTimerProxyBase::CTimerProxyBase(System::ITimerProvider* timerProvider) : m_timerProvider(timerProvider)
{
}

CTimerProxyBase::~CTimerProxyBase()
{
    Disconnect();
}

void CTimerProxyBase::Connect(Core::IEventProvider& valueChanged, const Core::IConstCapture& capture)
{
    m_sourceBeginCapture = &capture.GetBeginCaptureEvent();
    m_sourceEndCapture = &capture.GetEndCaptureEvent();
    m_sourceValueChanged = &valueChanged;
    m_beginCaptureListener = new Core::TCommand<CTimerProxyBase>(this, &CTimerProxyBase::OnSourceBeginCapture);
    m_sourceBeginCapture->AddListener(m_beginCaptureListener);
    m_endCaptureListener = new Core::TCommand<CTimerProxyBase>(this, &CTimerProxyBase::OnSourceEndCapture);
    m_sourceEndCapture->AddListener(m_endCaptureListener);
    m_valueListener = new Core::TCommand<CTimerProxyBase>(this, &CTimerProxyBase::OnSourceValueChanged);
    m_sourceValueChanged->AddListener(m_valueListener);
    StartTimer(kDefaultRefreshTimeMs);
    // A capture already running is adopted silently: both flags start equal, so no begin is
    // announced for it.
    m_captured = capture.IsCaptured();
    m_sourceCaptured = m_captured;
}

void CTimerProxyBase::Disconnect()
{
    // The pointer doubles as the connected mark; clearing it makes a second call harmless.
    if (m_sourceValueChanged != nullptr) {
        m_sourceBeginCapture->RemoveListener(m_beginCaptureListener, true);
        m_sourceEndCapture->RemoveListener(m_endCaptureListener, true);
        m_sourceValueChanged->RemoveListener(m_valueListener, true);
        m_sourceValueChanged = nullptr;
    }
    if (m_timerStarted) {
        m_timerProvider->StopTimer(&m_timerCommand, false);
        m_timerStarted = false;
    }
}

void CTimerProxyBase::StartTimer(int milliseconds)
{
    // Without a provider m_timerStarted stays false, so nothing is ever stopped either.
    if (m_timerProvider == nullptr)
        return;
    m_timerStarted = true;
    m_timerProvider->StartTimer(milliseconds, &m_timerCommand);
}

void CTimerProxyBase::SetRefreshTime(int milliseconds)
{
    if (m_timerStarted)
        m_timerProvider->StopTimer(&m_timerCommand, false);
    m_timerStarted = false;
    StartTimer(milliseconds);
    m_refreshTime = milliseconds;
}

void CTimerProxyBase::SetUpdatesEnabled(bool enabled)
{
    Core::CLockGuard guard(m_lock);
    m_updatesEnabled = enabled;
}

CTimerProxyBase::CCaptureStep CTimerProxyBase::BeginCaptureRelay()
{
    // The source flag is read once per step. A begin and an end that both arrive between two ticks
    // leave it unchanged and are not announced.
    const CCaptureStep step{m_captured, m_sourceCaptured};
    m_captured = step.after;
    if (step.after != step.before && step.after)
        m_beginCaptureEvent.Notify();
    return step;
}

void CTimerProxyBase::EndCaptureRelay(const CCaptureStep& step)
{
    // Tests the present state, not step.after: a begin written through the proxy in the meantime
    // suppresses the end.
    if (step.after != step.before && !m_captured)
        m_endCaptureEvent.Notify();
}

void CTimerProxyBase::WriteBeginCapture(Core::ICapture& source)
{
    const bool before = m_captured;
    m_captured = true;
    source.BeginCapture();
    if (!before)
        m_beginCaptureEvent.Notify();
}

void CTimerProxyBase::WriteEndCapture(Core::ICapture& source)
{
    // Captures are not counted: after two begins, one end clears the state and is announced, while
    // a further end still reaches the source but fires nothing.
    const bool before = m_captured;
    m_captured = false;
    source.EndCapture();
    if (before)
        m_endCaptureEvent.Notify();
}

} // namespace Tessik::DataModel
