/*
 * Keeps key listeners grouped by filter and delivers each key event to the groups whose filter
 * accepts it. Listeners may add or remove listeners and filters while being called, so removal
 * during a notification only blanks the slot, and unused entries are dropped when Accepts or
 * Notify next walks over them.
 */
#include "gui/KeyEventsManager.h"

#include <algorithm>

namespace Tessik::GUI {

// Null is ignored. A listener added twice is called twice, and one removal clears both slots.
void CKeyEvent::AddListener(Core::TIArgNotify<const IKeyEvent&>* listener)
{
    if (listener)
        m_listeners.push_back(listener);
}

void CKeyEvent::RemoveListener(Core::TIArgNotify<const IKeyEvent&>* listener)
{
    for (auto& entry : m_listeners)
        if (entry == listener)
            entry = nullptr;
    // Erasing during a notification would shift later listeners under the running index and skip
    // one, so Notify compacts the list instead.
    if (m_notifying == 0)
        m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), nullptr), m_listeners.end());
}

void CKeyEvent::RemoveListener(Core::TIArgNotify<const IKeyEvent&>*& listener, bool destroy)
{
    if (!listener)
        return;
    RemoveListener(listener);
    // The listener is unhooked before it is deleted, so no slot is left pointing at freed memory.
    if (destroy) {
        delete listener;
        listener = nullptr;
    }
}

void CKeyEvent::Notify(const IKeyEvent& event)
{
    ++m_notifying;
    // By index: listeners added meanwhile are called too, removed ones are null.
    for (std::size_t i = 0; i < m_listeners.size(); ++i)
        if (m_listeners[i])
            m_listeners[i]->Notify(event);
    // A count rather than a flag, because a listener can trigger the same event again: the inner
    // call goes from 2 to 1 and leaves the slots to the outer one.
    if (--m_notifying == 0)
        m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), nullptr), m_listeners.end());
}

bool CKeyEvent::IsUnused() const
{
    return m_notifying == 0 && !HasListeners();
}

bool CKeyEvent::HasListeners() const
{
    // Blanked slots do not count, so the size of the list alone would not answer this.
    return std::any_of(m_listeners.begin(), m_listeners.end(), [](auto* listener) { return listener != nullptr; });
}

// Add a listener before the next key is handled: an entry without one is erased when a walk
// reaches it, and the returned reference then dangles.
Core::TIArgEventProvider<const IKeyEvent&>& CKeyEventsManager::GetKeyEvent(IKeyEventFilter* filter)
{
    auto& entry = m_entries[filter];
    if (!entry)
        entry = std::make_unique<CKeyEvent>();
    return *entry;
}

bool CKeyEventsManager::Accepts(const IKeyEvent& event)
{
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        // Checked before the filter is asked, so a filter whose listeners are all gone is not
        // called again.
        if (it->second->IsUnused()) {
            it = m_entries.erase(it);
            continue;
        }
        if (!it->first || it->first->Accepts(event))
            return true;
        ++it;
    }
    return false;
}

void CKeyEventsManager::Notify(const IKeyEvent& event)
{
    // The events to notify are chosen first: a listener may add or remove filters while it runs.
    std::vector<IKeyEventFilter*> chosen;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->second->IsUnused()) {
            it = m_entries.erase(it);
            continue;
        }
        if (!it->first || it->first->Accepts(event))
            chosen.push_back(it->first);
        ++it;
    }
    for (IKeyEventFilter* filter : chosen) {
        // Looked up again by filter, because an earlier listener may have caused a walk that
        // erased the entry or an insertion that invalidated iterators.
        auto found = m_entries.find(filter);
        if (found != m_entries.end())
            found->second->Notify(event);
    }
}

} // namespace Tessik::GUI
