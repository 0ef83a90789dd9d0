// Key listeners by filter: each filter (null: every key) has one event that clients add listeners to;
// the widget asks whether anybody wants a key and hands every key event over. Entries whose listeners
// are all gone are dropped at the next walk.
#pragma once

#include "core/EventProvider.h"
#include "gui/Events.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace Tessik::GUI {

// A key event that knows whether it still has listeners. A listener removed while the event notifies
// is not called afterwards.
class CKeyEvent : public virtual Core::TIArgEventProvider<const IKeyEvent&>
{
public:
    CKeyEvent() = default;
    CKeyEvent(const CKeyEvent&) = delete;
    CKeyEvent& operator=(const CKeyEvent&) = delete;

    void AddListener(Core::TIArgNotify<const IKeyEvent&>& listener) override { AddListener(&listener); }
    void AddListener(Core::TIArgNotify<const IKeyEvent&>* listener) override;
    void RemoveListener(Core::TIArgNotify<const IKeyEvent&>* listener) override;
    void RemoveListener(Core::TIArgNotify<const IKeyEvent&>*& listener, bool destroy) override;
    void Notify(const IKeyEvent& event);
    bool HasListeners() const;
    // No listener and not notifying: the entry may go.
    bool IsUnused() const;

private:
    std::vector<Core::TIArgNotify<const IKeyEvent&>*> m_listeners;
    int m_notifying = 0;
};

class CKeyEventsManager : public virtual IKeyEventFilter, public virtual Core::TIArgNotify<const IKeyEvent&>
{
public:
    CKeyEventsManager() { m_entries.max_load_factor(1.0f); }
    CKeyEventsManager(const CKeyEventsManager&) = delete;
    CKeyEventsManager& operator=(const CKeyEventsManager&) = delete;

    // The event of the filter, made on first request.
    virtual Core::TIArgEventProvider<const IKeyEvent&>& GetKeyEvent(IKeyEventFilter* filter);
    // Whether a filter with listeners wants the event.
    bool Accepts(const IKeyEvent& event) override;
    // Every event whose filter wants the key notifies its listeners.
    void Notify(const IKeyEvent& event) override;

    // The same operations under the names native widgets use.
    Core::TIArgEventProvider<const IKeyEvent&>& AddFilter(IKeyEventFilter* filter) { return GetKeyEvent(filter); }
    bool IsWanted(const IKeyEvent& event) { return Accepts(event); }
    void Dispatch(const IKeyEvent& event) { Notify(event); }

private:
    std::unordered_map<IKeyEventFilter*, std::unique_ptr<CKeyEvent>> m_entries;
};

} // namespace Tessik::GUI
