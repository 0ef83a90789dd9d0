/*
 * Wraps the base event provider so that list changes wait for the lock while notifications only
 * try it. Notify raises m_pending and leaves the run to whichever thread has the lock. For that
 * hand-over to work, each method that changes the provider calls RunPending after its guard's
 * scope has ended, and a new method that takes the lock must do the same.
 */
#include "core/MTEventProvider.h"

namespace Tessik::System {

void CMTEventProvider::AddListener(Core::INotify& listener)
{
    {
        Core::CLockGuard guard(m_lock);
        CEventProvider::AddListener(listener);
        UpdateHasListeners();
    }
    RunPending();
}

void CMTEventProvider::AddListener(Core::INotify* listener)
{
    {
        Core::CLockGuard guard(m_lock);
        CEventProvider::AddListener(listener);
        UpdateHasListeners();
    }
    RunPending();
}

void CMTEventProvider::RemoveListener(Core::INotify* listener)
{
    {
        Core::CLockGuard guard(m_lock);
        CEventProvider::RemoveListener(listener);
        UpdateHasListeners();
    }
    RunPending();
}

void CMTEventProvider::RemoveListener(Core::INotify*& listener, bool destroy)
{
    {
        Core::CLockGuard guard(m_lock);
        CEventProvider::RemoveListener(listener, destroy);
        UpdateHasListeners();
    }
    RunPending();
}

// Expects the lock to be held and keeps it on a normal return; if a listener throws, it releases
// the lock before passing the exception on.
void CMTEventProvider::NotifyLocked()
{
    try {
        CEventProvider::Notify();
    } catch (...) {
        m_lock.Unlock();
        throw;
    }
}

void CMTEventProvider::RunPending()
{
    // Whoever lets the lock go looks for a request after releasing it, and a requester tries the lock after
    // raising its request: one of the two sees the other, so no request is left behind.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    while (m_pending.load(std::memory_order_seq_cst)) {
        if (!m_lock.TryLock())
            return;
        // The request is cleared before the listeners run, so one raised during the run causes
        // another round, while several raised before it become one.
        while (m_pending.exchange(false, std::memory_order_acq_rel))
            NotifyLocked();
        m_lock.Unlock();
        std::atomic_thread_fence(std::memory_order_seq_cst);
    }
}

void CMTEventProvider::Notify()
{
    if (!m_hasListeners.load(std::memory_order_acquire))
        return;
    m_pending.store(true, std::memory_order_seq_cst);
    RunPending();
}

bool CMTEventProvider::TryNotify()
{
    if (!m_hasListeners.load(std::memory_order_acquire))
        return true;
    if (!m_lock.TryLock())
        return false;
    NotifyLocked();
    m_lock.Unlock();
    // Serves a Notify from another thread that found the lock busy during this run.
    RunPending();
    return true;
}

void CMTEventProvider::EnableNotification(bool enabled)
{
    {
        Core::CLockGuard guard(m_lock);
        CEventProvider::EnableNotification(enabled);
    }
    RunPending();
}

} // namespace Tessik::System
