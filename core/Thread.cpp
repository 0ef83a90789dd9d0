/*
 * Wraps one platform thread: Start hands the static Entry the object itself, and Entry calls the
 * start routine with the user data. CCommandThread plugs in its own Run as that routine to execute
 * a command. Because the running thread works through the object's pointer, the object has to
 * outlive it.
 */
#include "core/Thread.h"

namespace Tessik::System {

CThread::CThread(StartRoutine startRoutine, void* userData, bool startNow)
    : m_userData(userData), m_startRoutine(startRoutine)
{
    if (startNow)
        Start(-1.0f);
}

CThread::~CThread() = default;

unsigned CThread::Entry(void* self)
{
    auto* thread = static_cast<CThread*>(self);
    if (thread == nullptr || thread->m_startRoutine == nullptr)
        return 0;
    thread->m_threadId = GetCurrentThreadId();
    return thread->m_startRoutine(thread->m_userData) ? 1 : 0;
}

bool CThread::Start(float priority)
{
    m_handle.reset();
    // Zero means no known thread, so IsCurrentThread stays false until an id is stored.
    m_threadId = 0;
    const bool applyPriority = priority >= 0.0f;
    bool applied = true;
    m_handle =
        Platform::CreateThread(&CThread::Entry, this, Platform::MapThreadPriority(priority), applyPriority, &applied);
    if (!m_handle)
        return false;
    m_threadId = Platform::GetThreadIdOf(m_handle);
    // False can also mean that the thread runs but its priority was refused; m_handle is then set
    // and Wait still works.
    return applied;
}

void CThread::Terminate()
{
    Platform::TerminateThread(m_handle);
}

int CThread::Wait(int timeoutMs)
{
    if (!m_handle)
        return Platform::kWaitEnded;
    return Platform::WaitForThread(m_handle, timeoutMs);
}

unsigned CThread::GetThreadId() const
{
    return m_threadId;
}

bool CThread::IsCurrentThread() const
{
    // Read once, so both tests see the same value even if Start changes it meanwhile.
    const unsigned id = m_threadId;
    return id != 0 && id == GetCurrentThreadId();
}

unsigned CThread::GetCurrentThreadId()
{
    return Platform::GetCurrentThreadId();
}

int CThread::GetProcessorsCount()
{
    return Platform::GetProcessorsCount();
}

void CThread::WaitForThreadEnd(unsigned threadId)
{
    Platform::WaitForThreadId(threadId);
}

bool CThread::SetPriority(const Platform::ThreadHandle& handle, float priority)
{
    return Platform::SetThreadPriority(handle, Platform::MapThreadPriority(priority));
}

CCommandThread::CCommandThread(Core::ICommand* command, bool owned, bool startNow)
    : CThread(&CCommandThread::Run, this, false), m_command(command, owned)
{
    // Started here and not by the base constructor, which would let Run read m_command before it
    // is constructed.
    if (startNow)
        Start(-1.0f);
}

CCommandThread::~CCommandThread() = default;

bool CCommandThread::Run(void* self)
{
    Core::ICommand* command = static_cast<CCommandThread*>(self)->m_command.GetObject();
    if (command != nullptr)
        command->Execute();
    return false;
}

} // namespace Tessik::System
