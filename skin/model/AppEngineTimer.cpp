/*
 * Keeps an enabled flag and a period and mirrors them onto the timer provider, whose ticks come
 * back through Execute and raise the elapsed event. Without a provider the flag and its change
 * event still work, but nothing ticks.
 */
#include "skin/model/AppEngineTimer.h"

namespace Tessik::AppEngine {

CAppEngineTimer::CAppEngineTimer(System::ITimerProvider* timerProvider) : m_timerProvider(timerProvider)
{
}

CAppEngineTimer::~CAppEngineTimer()
{
    m_enableChangedEvent.EnableNotification(false);
    if (m_enabled) {
        m_enabled = false;
        if (m_timerProvider != nullptr)
            m_timerProvider->StopTimer(this, false);
    }
}

void CAppEngineTimer::Enable(bool enable)
{
    if (enable == m_enabled)
        return;
    m_enabled = enable;
    if (m_timerProvider != nullptr) {
        if (enable)
            m_timerProvider->StartTimer(m_period, this);
        else
            m_timerProvider->StopTimer(this, false);
    }
    m_enableChangedEvent.Notify();
}

void CAppEngineTimer::SetRefreshTime(int milliseconds)
{
    if (milliseconds == m_period)
        return;
    m_period = milliseconds;
    if (m_enabled && m_timerProvider != nullptr) {
        // The provider learns a new period only through a restart: a timer enabled at 100 and set
        // to 250 is stopped, then started with 250. A disabled timer just stores the value for the
        // next Enable.
        m_timerProvider->StopTimer(this, false);
        m_timerProvider->StartTimer(m_period, this);
    }
}

void CAppEngineTimer::Execute()
{
    m_elapsedEvent.Notify();
}

} // namespace Tessik::AppEngine
