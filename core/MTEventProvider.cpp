#include "core/MTEventProvider.h"

namespace Tessik::System {

void CMTEventProvider::AddListener(Core::INotify& listener)
{
    Core::CLockGuard guard(m_lock);
    CEventProvider::AddListener(listener);
    UpdateHasListeners();
}

void CMTEventProvider::AddListener(Core::INotify* listener)
{
    Core::CLockGuard guard(m_lock);
    CEventProvider::AddListener(listener);
    UpdateHasListeners();
}

void CMTEventProvider::RemoveListener(Core::INotify* listener)
{
    Core::CLockGuard guard(m_lock);
    CEventProvider::RemoveListener(listener);
    UpdateHasListeners();
}

void CMTEventProvider::RemoveListener(Core::INotify*& listener, bool destroy)
{
    Core::CLockGuard guard(m_lock);
    CEventProvider::RemoveListener(listener, destroy);
    UpdateHasListeners();
}

void CMTEventProvider::Notify()
{
    if (!m_hasListeners.load(std::memory_order_acquire))
        return;
    Core::CLockGuard guard(m_lock);
    CEventProvider::Notify();
}

bool CMTEventProvider::TryNotify()
{
    if (!m_hasListeners.load(std::memory_order_acquire))
        return true;
    if (!m_lock.TryLock())
        return false;
    try {
        CEventProvider::Notify();
    } catch (...) {
        m_lock.Unlock();
        throw;
    }
    m_lock.Unlock();
    return true;
}

void CMTEventProvider::EnableNotification(bool enabled)
{
    Core::CLockGuard guard(m_lock);
    CEventProvider::EnableNotification(enabled);
}

} // namespace Tessik::System
