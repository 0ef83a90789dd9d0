// The system's standard lock: re-entrant for the owning thread, with a try-lock that never waits, which is the
// only form the audio thread uses.
#pragma once

#include "core/Lock.h"

#include <mutex>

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
    std::recursive_mutex m_mutex;
};

} // namespace Tessik::System
