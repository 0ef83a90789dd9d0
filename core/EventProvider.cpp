/*
 * Passes each notification to the listed listeners one after another. The walk's cursor and
 * current entry belong to the provider, so a nested notification moves the same cursor, and
 * removals repair it through the frames registered on the list.
 */
#include "core/EventProvider.h"

namespace Tessik::Core {

CEventProvider::CEventProvider()
{
    m_shared.cursor = m_listeners.entries.end();
    m_listeners.frames = &m_shared;
}

void CEventProvider::AddListener(INotify& listener)
{
    AddListener(&listener);
}

void CEventProvider::AddListener(INotify* listener)
{
    m_listeners.Add(listener);
}

void CEventProvider::RemoveListener(INotify* listener)
{
    m_listeners.RemoveAll(listener);
}

void CEventProvider::RemoveListener(INotify*& listener, bool destroy)
{
    if (listener == nullptr)
        return;
    m_listeners.RemoveFirst(listener);
    if (destroy) {
        delete listener;
        listener = nullptr;
    }
}

void CEventProvider::Notify()
{
    if (!m_enabled)
        return;
    Listeners::Frame saved;
    saved.cursor = m_listeners.entries.end();
    saved.current = m_shared.current;
    m_listeners.PushFrame(saved);

    m_shared.cursor = m_listeners.entries.begin();
    while (m_shared.cursor != m_listeners.entries.end()) {
        Listeners::Entry& entry = *m_shared.cursor;
        m_shared.current = &entry;
        // Once at the end, the cursor stays there when a listener is appended, so one added during
        // the last entry's call waits for the next notification.
        ++m_shared.cursor; // before the call, which may remove the entry
        if (entry.notifying)
            continue;
        entry.notifying = true;
        entry.listener->Notify();
        if (m_shared.current == &entry)
            entry.notifying = false;
    }

    // Null if the outer pass's entry was removed meanwhile, which keeps that pass from writing to
    // freed memory.
    m_shared.current = saved.current;
    m_listeners.PopFrame(saved);
}

void CEventProvider::EnableNotification(bool enabled)
{
    m_enabled = enabled;
}

} // namespace Tessik::Core
