/*
 * Both classes forward to a platform event whose first constructor argument picks the kind: true
 * stays signalled until Reset, false lets one Set release one wait. Set and Reset report success
 * unconditionally.
 */
#include "core/WaitableEvent.h"

namespace Tessik::System {

CEvent::CEvent(bool signalled) : m_event(true, signalled)
{
}
CEvent::~CEvent() = default;

bool CEvent::Set()
{
    m_event.Set();
    return true;
}

bool CEvent::Reset()
{
    m_event.Reset();
    return true;
}

bool CEvent::Wait(int timeoutMs)
{
    return m_event.Wait(timeoutMs);
}

CWaitableEvent::CWaitableEvent(bool signalled) : m_event(false, signalled)
{
}
CWaitableEvent::~CWaitableEvent() = default;

bool CWaitableEvent::Set()
{
    m_event.Set();
    return true;
}

bool CWaitableEvent::Wait(int timeoutMs)
{
    return m_event.Wait(timeoutMs);
}

} // namespace Tessik::System
