// Timers that tick on one thread (the underlying provider's) while their commands run on another (a
// thread invoker's). While a run waits on the other thread further ticks are dropped, up to a limit.
#pragma once

#include "core/CriticalSection.h"
#include "core/PostedCommand.h"
#include "core/ThreadInvoker.h"
#include "core/TimerProvider.h"

#include <memory>
#include <unordered_map>

namespace Tessik::System {

class CTimerWithThreadSynchronization : public virtual ITimerProvider
{
public:
    // After this many dropped ticks in a row the next tick posts a run anyway.
    static constexpr int kMaxSkippedTicks = 16;

    // Neither is owned. StartTimer and StopTimer are called on the invoker's thread.
    CTimerWithThreadSynchronization(ITimerProvider* underlying, IThreadInvoker* invoker);
    CTimerWithThreadSynchronization(const CTimerWithThreadSynchronization&) = delete;
    CTimerWithThreadSynchronization& operator=(const CTimerWithThreadSynchronization&) = delete;
    // Stops every timer on the underlying provider, which must still exist; runs already posted to the
    // invoker's thread do nothing afterwards.
    ~CTimerWithThreadSynchronization() override;

    bool StartTimer(int periodMs, Core::ICommand* command) override;
    void StopTimer(Core::ICommand* command, bool destroyCommand) override;

private:
    class CThreadSyncCommandAdapter;

    void Run(Core::ICommand* command);
    void Retire(std::unique_ptr<CThreadSyncCommandAdapter> adapter);

    ITimerProvider* m_underlying;
    IThreadInvoker* m_invoker;
    std::unordered_map<Core::ICommand*, std::unique_ptr<CThreadSyncCommandAdapter>> m_adapters;
    CLivenessToken m_liveness;
};

} // namespace Tessik::System
