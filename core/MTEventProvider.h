// The parameterless event for objects shared between threads: the listener list and every notification run
// under the provider's own re-entrant lock, so a listener removed on another thread is not running once
// RemoveListener returns and is never called again.
#pragma once

#include "core/CriticalSection.h"
#include "core/EventProvider.h"

namespace Tessik::System {

class CMTEventProvider : public Core::CEventProvider
{
public:
    CMTEventProvider() = default;
    ~CMTEventProvider() override = default;

    void AddListener(Core::INotify& listener) override;
    void AddListener(Core::INotify* listener) override;
    void RemoveListener(Core::INotify* listener) override;
    void RemoveListener(Core::INotify*& listener, bool destroy) override;
    void Notify() override;

    void EnableNotification(bool enabled);

private:
    CCriticalSection m_lock;
};

} // namespace Tessik::System
