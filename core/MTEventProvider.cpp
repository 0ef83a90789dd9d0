#include "core/MTEventProvider.h"

namespace Tessik::System {

void CMTEventProvider::AddListener(Core::INotify& listener)
{
    Core::CLockGuard guard(m_lock);
    CEventProvider::AddListener(listener);
}

void CMTEventProvider::AddListener(Core::INotify* listener)
{
    Core::CLockGuard guard(m_lock);
    CEventProvider::AddListener(listener);
}

void CMTEventProvider::RemoveListener(Core::INotify* listener)
{
    Core::CLockGuard guard(m_lock);
    CEventProvider::RemoveListener(listener);
}

void CMTEventProvider::RemoveListener(Core::INotify*& listener, bool destroy)
{
    Core::CLockGuard guard(m_lock);
    CEventProvider::RemoveListener(listener, destroy);
}

void CMTEventProvider::Notify()
{
    Core::CLockGuard guard(m_lock);
    CEventProvider::Notify();
}

void CMTEventProvider::EnableNotification(bool enabled)
{
    Core::CLockGuard guard(m_lock);
    CEventProvider::EnableNotification(enabled);
}

} // namespace Tessik::System
