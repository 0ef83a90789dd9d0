// Collects asynchronous invocations in a queue and hands them to the target thread in batches: on a
// periodic timer, or, without one, by posting one flush when the first command of a batch arrives.
#pragma once

#include "core/CriticalSection.h"
#include "core/Ownership.h"
#include "core/PostedCommand.h"
#include "core/RefreshTime.h"
#include "core/ThreadInvoker.h"
#include "core/TimerProvider.h"

#include <atomic>
#include <deque>
#include <memory>

namespace Tessik::System {

class CThreadInvokerSerializer : public virtual IThreadInvoker,
                                 public virtual Core::ICommand,
                                 public virtual Core::IRefreshTime
{
public:
    CThreadInvokerSerializer(IThreadInvoker* target, ITimerProvider* timerProvider, int refreshTimeMs);
    CThreadInvokerSerializer(const CThreadInvokerSerializer&) = delete;
    CThreadInvokerSerializer& operator=(const CThreadInvokerSerializer&) = delete;
    // Discards the queue. The owner disables the serializer first (the timer keeps a pointer to it);
    // flushes already posted to the target do nothing afterwards.
    ~CThreadInvokerSerializer() override;

    // Passes straight through, bypassing the queue.
    bool Invoke(Core::ICommand* command, bool destroyAfter) override;
    // Queues the command; false, leaving it with the caller, while not accepting.
    bool InvokeAsync(Core::ICommand* command, bool destroyAfter) override;
    bool IsInvokerThread() const override;

    // The flush: while enabled, runs queued commands in order, also those queued while it runs.
    void Execute() override;

    void SetRefreshTime(int milliseconds) override;
    int GetRefreshTime() const override;

    void Enable();
    void Disable();
    bool IsEnabled() const;
    // Releases every queued command without running it.
    void Clear();
    // Runs what is queued (while enabled) and discards the rest; accepts again afterwards.
    void FlushNow();

private:
    bool IsTimerMode() const;
    void PostFlush();

    std::deque<std::unique_ptr<Core::TOwnership<Core::ICommand>>> m_queue;
    ITimerProvider* m_timerProvider;
    IThreadInvoker* m_target;
    CCriticalSection m_queueLock;
    mutable CCriticalSection m_stateLock;
    std::atomic<int> m_refreshTime;
    bool m_enabled = false;  // guarded by the state lock
    bool m_accepting = true; // guarded by the queue lock
    // Posted flushes check it, so that one delivered after destruction does nothing.
    CLivenessToken m_liveness;
};

} // namespace Tessik::System
