// The thread invoker for objects used from any thread: it runs every command at once on the calling
// thread, and makes all of them mutually exclusive under one re-entrant lock.
#pragma once

#include "core/CriticalSection.h"
#include "core/ThreadInvoker.h"

namespace Tessik::System {

class CMutexThreadInvoker : public virtual IThreadInvoker
{
public:
    CMutexThreadInvoker() = default;

    bool Invoke(Core::ICommand* command, bool destroyAfter) override;
    bool InvokeAsync(Core::ICommand* command, bool destroyAfter) override;
    bool IsInvokerThread() const override { return true; }
    ~CMutexThreadInvoker() override = default;

    // The lock the commands run under, which objects sharing this invoker also take.
    CCriticalSection& GetLock() { return m_lock; }

private:
    CCriticalSection m_lock;
};

} // namespace Tessik::System
