// An event with listeners of its own that re-fires whichever source event it is attached to, so that a
// selector's listeners stay subscribed while the object behind it changes.
#pragma once

#include "core/Command.h"
#include "core/EventProvider.h"

namespace Tessik::Core {

class CEventProviderWrapper : public CEventProvider
{
public:
    CEventProviderWrapper() : m_relay(this, &CEventProviderWrapper::Relay) {}
    CEventProviderWrapper(const CEventProviderWrapper&) = delete;
    CEventProviderWrapper& operator=(const CEventProviderWrapper&) = delete;
    ~CEventProviderWrapper() override { SetSource(nullptr); }

    // Null detaches.
    void SetSource(IEventProvider* source)
    {
        if (m_source != nullptr)
            m_source->RemoveListener(&m_relay);
        m_source = source;
        if (m_source != nullptr)
            m_source->AddListener(m_relay);
    }
    IEventProvider* GetSource() const { return m_source; }

private:
    void Relay() { Notify(); }

    TCommand<CEventProviderWrapper> m_relay;
    IEventProvider* m_source = nullptr;
};

} // namespace Tessik::Core
