// Small listeners shared by the data-model tests.
#pragma once

#include "core/EventProvider.h"

#include <functional>

namespace Tessik::Tests {

// Counts notifications and optionally runs an action inside each.
class CCountingListener : public virtual Core::INotify
{
public:
    CCountingListener() = default;
    explicit CCountingListener(std::function<void()> action) : m_action(std::move(action)) {}

    void Notify() override
    {
        ++count;
        if (m_action)
            m_action();
    }

    int count = 0;

private:
    std::function<void()> m_action;
};

// Adds itself to an event and removes itself again when it dies.
class CScopedListener : public CCountingListener
{
public:
    explicit CScopedListener(Core::IEventProvider& event, std::function<void()> action = {})
        : CCountingListener(std::move(action)), m_event(event)
    {
        m_event.AddListener(this);
    }
    ~CScopedListener() override { m_event.RemoveListener(static_cast<Core::INotify*>(this)); }

private:
    Core::IEventProvider& m_event;
};

} // namespace Tessik::Tests
