/*
 * Drives a synchronised timer from a private loop thread: the loop ticks, and the commands run
 * through the invoker.
 */
#include "core/ThreadedTimer.h"

namespace Tessik::System {

// The loop is declared before m_synchronizedTimer, so it outlives that timer, whose destructor
// still stops its adapters on the loop.
CThreadedTimer::CThreadedTimer(IThreadInvoker* invoker, bool enabled)
    : m_invoker(invoker), m_synchronizedTimer(&m_loop, invoker), m_enabled(enabled)
{
    if (enabled)
        m_loop.Start(-1.0f);
}

CThreadedTimer::~CThreadedTimer()
{
    // No tick may reach an adapter once the synchronised timer releases them.
    m_loop.Stop();
}

bool CThreadedTimer::StartTimer(int periodMs, Core::ICommand* command)
{
    return m_synchronizedTimer.StartTimer(periodMs, command);
}

void CThreadedTimer::StopTimer(Core::ICommand* command, bool destroyCommand)
{
    m_synchronizedTimer.StopTimer(command, destroyCommand);
}

void CThreadedTimer::Enable(bool enable)
{
    // An unchanged state returns early and notifies nobody.
    if (enable == m_enabled)
        return;
    m_enabled = enable;
    if (!enable)
        m_loop.Stop();
    else if (!m_loop.IsStarted())
        m_loop.Start(-1.0f);
    m_enableChanged.Notify();
}

} // namespace Tessik::System
