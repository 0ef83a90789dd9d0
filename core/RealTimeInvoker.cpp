#include "core/RealTimeInvoker.h"

namespace Tessik::System {

CRealTimeInvoker::CRealTimeInvoker(IThreadInvoker* target, int capacity)
    : m_target(target), m_queue(static_cast<std::size_t>(capacity > 0 ? capacity : 1))
{
}

bool CRealTimeInvoker::Invoke(Core::ICommand* command, bool destroyAfter)
{
    return m_target != nullptr && m_target->Invoke(command, destroyAfter);
}

bool CRealTimeInvoker::InvokeAsync(Core::ICommand* command, bool destroyAfter)
{
    if (command == nullptr || m_target == nullptr)
        return false;
    // An owned command was allocated by its caller, who is therefore no real-time thread.
    if (destroyAfter)
        return m_target->InvokeAsync(command, true);
    return m_queue.Push(command);
}

bool CRealTimeInvoker::IsInvokerThread() const
{
    return m_target != nullptr && m_target->IsInvokerThread();
}

bool CRealTimeInvoker::IsEmpty() const
{
    return m_queue.IsEmpty();
}

void CRealTimeInvoker::Flush()
{
    if (m_target == nullptr || IsEmpty())
        return;
    if (m_target->IsInvokerThread()) {
        Drain();
        return;
    }
    if (!m_drainQueued.exchange(true) && !m_target->InvokeAsync(&m_drain, false))
        m_drainQueued.store(false);
}

void CRealTimeInvoker::Drain()
{
    // Cleared first: a command queued while this runs gets a drain of its own.
    m_drainQueued.store(false);
    Core::ICommand* command = nullptr;
    while (m_queue.Pop(command))
        command->Execute();
}

} // namespace Tessik::System
