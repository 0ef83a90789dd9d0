// The system's standard lock: re-entrant for the owning thread, with a try-lock that never waits, which is the
// only form the audio thread uses.
#pragma once

#include "core/Lock.h"

#include <atomic>
#include <cstdint>

namespace Tessik::System {

class CCriticalSection : public virtual Core::ILock
{
public:
    CCriticalSection() = default;
    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;
    ~CCriticalSection() override = default;

    // Takes the lock when it is free or already held by the calling thread; false at once otherwise.
    virtual bool TryLock();
    void Lock() override;
    void Unlock() override;

private:
    // Free, held, or held with threads that may be asleep on it (CriticalSection.cpp); waiters sleep on it.
    std::atomic<int> m_state{0};
    // The holding thread's tag (0 when free), written only by the holder: a thread sees its own tag here only
    // while it holds the lock.
    std::atomic<std::uintptr_t> m_owner{0};
    // The holder's nesting; only the holder reads or writes it.
    int m_depth = 0;
};

} // namespace Tessik::System
