// A lock with one flag beside it: the flag is set to true only while the lock is held, so a thread that
// holds the lock and finds it false knows nobody has set it meanwhile.
#pragma once

#include "core/CriticalSection.h"

#include <atomic>

namespace Tessik::System {

class CLockableBool : public virtual Core::ILock
{
public:
    explicit CLockableBool(bool value = false) : m_value(value) {}

    void Lock() override { m_lock.Lock(); }
    void Unlock() override { m_lock.Unlock(); }
    bool TryLock() { return m_lock.TryLock(); }

    // Read without the lock by timers; hence atomic.
    bool Get() const { return m_value.load(std::memory_order_acquire); }
    void Set(bool value) { m_value.store(value, std::memory_order_release); }

private:
    CCriticalSection m_lock;
    std::atomic<bool> m_value;
};

} // namespace Tessik::System
