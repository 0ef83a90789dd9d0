#include "core/ThreadInvokerSerializer.h"

#include "core/Lock.h"

namespace Tessik::System {

CThreadInvokerSerializer::CThreadInvokerSerializer(IThreadInvoker* target, ITimerProvider* timerProvider,
                                                   int refreshTimeMs)
    : m_timerProvider(timerProvider), m_target(target), m_refreshTime(refreshTimeMs)
{
}

CThreadInvokerSerializer::~CThreadInvokerSerializer()
{
    m_liveness.Revoke();
    Clear();
}

bool CThreadInvokerSerializer::Invoke(Core::ICommand* command, bool destroyAfter)
{
    return m_target != nullptr && m_target->Invoke(command, destroyAfter);
}

bool CThreadInvokerSerializer::InvokeAsync(Core::ICommand* command, bool destroyAfter)
{
    bool post;
    {
        Core::CLockGuard guard(m_queueLock);
        if (!m_accepting)
            return false;
        post = m_queue.empty() && !IsTimerMode();
        m_queue.push_back(std::make_unique<Core::TOwnership<Core::ICommand>>(command, destroyAfter));
    }
    // One posted flush serves every command queued until it runs; it is made enabled or not.
    if (post)
        PostFlush();
    return true;
}

bool CThreadInvokerSerializer::IsInvokerThread() const
{
    return m_target != nullptr && m_target->IsInvokerThread();
}

bool CThreadInvokerSerializer::IsTimerMode() const
{
    return m_refreshTime != 0 && m_timerProvider != nullptr;
}

void CThreadInvokerSerializer::PostFlush()
{
    if (m_target == nullptr)
        return;
    CPostedCommand::Post(*m_target, m_liveness.NewGuardedCommand([this] { Execute(); }));
}

void CThreadInvokerSerializer::Execute()
{
    Core::CLockGuard state(m_stateLock);
    while (m_enabled) {
        std::unique_ptr<Core::TOwnership<Core::ICommand>> entry;
        {
            Core::CLockGuard guard(m_queueLock);
            if (m_queue.empty())
                break;
            entry = std::move(m_queue.front());
            m_queue.pop_front();
        }
        // Run without the queue lock, so that the command may queue more.
        if (Core::ICommand* command = entry->GetObject())
            command->Execute();
    }
}

void CThreadInvokerSerializer::SetRefreshTime(int milliseconds)
{
    if (milliseconds == m_refreshTime)
        return;
    const bool enabled = IsEnabled();
    if (enabled)
        Disable();
    m_refreshTime = milliseconds;
    if (enabled)
        Enable();
}

int CThreadInvokerSerializer::GetRefreshTime() const
{
    return m_refreshTime;
}

// The timer is started and stopped outside the state lock: a tick that runs a flush holds the timer
// provider's own lock while it waits for the state lock.
void CThreadInvokerSerializer::Enable()
{
    {
        Core::CLockGuard state(m_stateLock);
        m_enabled = true;
    }
    if (IsTimerMode()) {
        m_timerProvider->StartTimer(m_refreshTime, this);
        return;
    }
    bool post;
    {
        Core::CLockGuard guard(m_queueLock);
        post = !m_queue.empty();
    }
    if (post)
        PostFlush();
}

void CThreadInvokerSerializer::Disable()
{
    {
        Core::CLockGuard state(m_stateLock);
        m_enabled = false;
    }
    if (IsTimerMode())
        m_timerProvider->StopTimer(this, false);
}

bool CThreadInvokerSerializer::IsEnabled() const
{
    Core::CLockGuard state(m_stateLock);
    return m_enabled;
}

void CThreadInvokerSerializer::Clear()
{
    std::deque<std::unique_ptr<Core::TOwnership<Core::ICommand>>> dropped;
    {
        Core::CLockGuard state(m_stateLock);
        Core::CLockGuard guard(m_queueLock);
        dropped.swap(m_queue);
    }
    // Owned commands are deleted here, outside the locks, without running.
}

void CThreadInvokerSerializer::FlushNow()
{
    {
        Core::CLockGuard guard(m_queueLock);
        m_accepting = false;
    }
    Execute();
    Clear();
    Core::CLockGuard guard(m_queueLock);
    m_accepting = true;
}

} // namespace Tessik::System
