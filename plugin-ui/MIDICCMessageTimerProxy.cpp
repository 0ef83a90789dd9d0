/*
 * Passes a source's two events on from a timer: the source's listeners only set atomic flags, and
 * each tick takes the flags and notifies.
 */
#include "plugin-ui/MIDICCMessageTimerProxy.h"

namespace Tessik::Audio::Plugin {

CConstMIDICCMessageTimerProxy::CConstMIDICCMessageTimerProxy(const IConstMIDICCMessage& source,
                                                             System::ITimerProvider& timers)
    : m_source(source), m_timers(timers)
{
    m_source.GetValueChangedEvent().AddListener(&m_changedListener);
    m_source.GetReceivedEvent().AddListener(&m_receivedListener);
    m_timers.StartTimer(m_refreshMs, &m_tick);
}

CConstMIDICCMessageTimerProxy::~CConstMIDICCMessageTimerProxy()
{
    m_source.GetValueChangedEvent().RemoveListener(&m_changedListener);
    m_source.GetReceivedEvent().RemoveListener(&m_receivedListener);
    m_timers.StopTimer(&m_tick, false);
}

void CConstMIDICCMessageTimerProxy::SetRefreshTime(int milliseconds)
{
    m_timers.StopTimer(&m_tick, false);
    m_refreshMs = milliseconds;
    m_timers.StartTimer(m_refreshMs, &m_tick);
}

void CConstMIDICCMessageTimerProxy::Tick()
{
    // The exchange clears the flag before the listeners run, so a message arriving during Notify
    // sets it again and is reported on the next tick instead of being lost.
    if (m_changedPending.exchange(false))
        m_changed.Notify();
    if (m_receivedPending.exchange(false))
        m_received.Notify();
}

} // namespace Tessik::Audio::Plugin
