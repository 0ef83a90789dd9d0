// An enabled state with its change event, read-only and writable.
#pragma once

#include "core/EventProvider.h"

namespace Tessik::Core {

class IConstEnable
{
public:
    virtual bool IsEnabled() const = 0;
    virtual IEventProvider& GetEnableChangedEvent() = 0;
    virtual ~IConstEnable() = default;
};

class IEnable : public virtual IConstEnable
{
public:
    // Does nothing when the state is unchanged; notifies the change event otherwise.
    virtual void Enable(bool enable) = 0;
};

// The enabled flag with its event, for classes that keep nothing else about it.
class CEnable : public virtual IEnable
{
public:
    explicit CEnable(bool enabled = true) : m_enabled(enabled) {}

    bool IsEnabled() const override { return m_enabled; }
    IEventProvider& GetEnableChangedEvent() override { return m_enableChangedEvent; }
    void Enable(bool enable) override
    {
        if (enable == m_enabled)
            return;
        m_enabled = enable;
        m_enableChangedEvent.Notify();
    }

private:
    CEventProvider m_enableChangedEvent;
    bool m_enabled;
};

} // namespace Tessik::Core
