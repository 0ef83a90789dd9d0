// The parameterless event for objects shared between threads: the listener list and every notification run
// under the provider's own re-entrant lock, so a listener removed on another thread is not running once
// RemoveListener returns and is never called again. A notification never waits for that lock: when another
// thread holds it, the holder runs the notification before it lets go, so the audio thread can notify.
#pragma once

#include "core/CriticalSection.h"
#include "core/EventProvider.h"

#include <atomic>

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
    // Never waits. Without listeners it returns at once; with the lock busy elsewhere the listeners run on
    // the holding thread once its own work there is done, and notifications raised meanwhile run as one.
    void Notify() override;
    // Notifies only when the lock is free at once; false when it was busy and nothing was notified, so the
    // caller keeps the notification for its next block.
    [[nodiscard]] bool TryNotify();

    void EnableNotification(bool enabled);

private:
    void UpdateHasListeners() { m_hasListeners.store(HasListeners(), std::memory_order_release); }
    // Runs the pending notifications when the lock can be had at once; a holder runs them otherwise.
    void RunPending();
    void NotifyLocked();

    CCriticalSection m_lock;
    // Mirrors the list, written under the lock: a notification that finds no listener takes no lock. A
    // listener being added meanwhile misses it, as it would had it been added just after.
    std::atomic<bool> m_hasListeners{false};
    // A notification is asked for and has not run yet.
    std::atomic<bool> m_pending{false};
};

} // namespace Tessik::System
