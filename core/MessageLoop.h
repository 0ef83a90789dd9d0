// A thread of its own that runs commands handed to it from other threads and periodic timers, one at
// a time. It sleeps on its wake source until the earliest timer is due or new work arrives; timers due
// within a millisecond of each other run in one wake. A timer may also sleep until a trigger raised on
// another thread (the audio thread included) calls for it, so that work that is rarely there costs no
// wake while it is not.
#pragma once

#include "core/CriticalSection.h"
#include "core/FutexWord.h"
#include "core/Ownership.h"
#include "core/PreciseCPUWatch.h"
#include "core/Thread.h"
#include "core/ThreadInvoker.h"
#include "core/TimerProvider.h"
#include "core/TimerSerializer.h"
#include "core/WaitableEvent.h"

#include <atomic>
#include <deque>
#include <memory>
#include <vector>

namespace Tessik::System {

class CTimerTrigger;

class CMessageLoop : public virtual IThreadInvoker, public virtual ITimerProvider
{
public:
    // Where the loop sleeps between passes. Wake may be called any number of times before a wait; they
    // cost one pass. Tests replace it, together with the performance counter, to drive time by hand.
    class IWakeSource
    {
    public:
        virtual void Wake() = 0;
        // -1 waits without limit, 0 only polls.
        virtual bool WaitForWake(int timeoutMs) = 0;
        virtual ~IWakeSource() = default;
    };

    // Shorter periods would keep the loop from ever sleeping.
    static constexpr int kMinimumTimerPeriodMs = 1;
    // Timers due this close after one that is due run with it, in one wake.
    static constexpr int kTimerCoalescingMs = 1;

    CMessageLoop();
    // Neither is owned; null takes the platform's counter or the loop's own wake event.
    CMessageLoop(const IPerformanceCounter* counter, IWakeSource* wakeSource);
    CMessageLoop(const CMessageLoop&) = delete;
    CMessageLoop& operator=(const CMessageLoop&) = delete;
    // Stops and joins the loop, releases callers waiting in Invoke, then pending commands and timers
    // without running them. Destroyed by a command it runs, it lets its thread end after that command.
    ~CMessageLoop() override;

    // Returns once the loop body runs on its new thread. Does nothing when the loop is started already.
    bool Start(float priority);
    // The loop finishes the command it is running and ends; callers waiting in Invoke are released with
    // false. Joins the loop thread unless called on it. Pending asynchronous commands and timers stay.
    void Stop();
    bool IsStarted() const { return m_started; }
    CTimerSerializer& GetTimerSerializer() { return m_timerSerializer; }

    // False, without running or deleting the command, when the loop does not run or stops before it.
    bool Invoke(Core::ICommand* command, bool destroyAfter) override;
    // Always queues, also on the loop thread.
    bool InvokeAsync(Core::ICommand* command, bool destroyAfter) override;
    bool IsInvokerThread() const override;

    // The period counts from the start of one run of the command to the start of the next; late runs
    // are not made up for. Starting a command again changes its period and restarts its count.
    bool StartTimer(int periodMs, Core::ICommand* command) override;
    // Once it returns on another thread, the command is not running and will not run again. Called from
    // the timer's own command, the command is deleted (destroyCommand) after it has returned.
    void StopTimer(Core::ICommand* command, bool destroyCommand) override;
    // The next run of a started timer comes delayMs from now, the runs after it follow the period again.
    // A negative delay leaves the timer dormant, without runs of its period, until its trigger is raised or
    // a delay of zero or more is set. From the timer's own command, the delay counts from that call.
    void DelayTimer(Core::ICommand* command, int delayMs);
    // Each raise of the trigger runs the timer's command at the next pass, dormant or not. The trigger
    // stays attached until the timer stops or another one is set (null detaches); it must outlive that.
    void SetTimerTrigger(Core::ICommand* command, CTimerTrigger* trigger);

private:
    struct CSyncWait;
    struct CPending;
    struct CTimerEntry;
    class CWakeEvent;

    void Body();
    void RunPending(std::unique_ptr<CPending> pending);
    bool RunTimer(const std::shared_ptr<CTimerEntry>& entry, const std::atomic<bool>& alive);
    int ScanTimers();
    std::int64_t ToCounts(int ms) const;
    static bool IsRaised(const CTimerEntry& entry);
    std::vector<std::shared_ptr<CTimerEntry>>::iterator FindTimer(Core::ICommand* command);
    void ReleaseWaitingCallers();

    CCriticalSection m_queueLock;
    std::deque<std::unique_ptr<CPending>> m_pending;
    // The queue's length, written under the queue lock and read without it.
    std::atomic<std::size_t> m_pendingCount{0};
    bool m_acceptsWaiting = false; // guarded by the queue lock
    // Both guarded by the timer lock; a handful of timers, looked through in order.
    std::vector<std::shared_ptr<CTimerEntry>> m_timers;
    std::vector<std::shared_ptr<CTimerEntry>> m_due;
    CCriticalSection m_timerLock;
    // Timer runs finished, which a StopTimer waiting for a run sleeps on.
    CFutexWord m_runsFinished{0};
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_started{false};
    std::unique_ptr<CWakeEvent> m_ownWake;
    IWakeSource* m_wake;
    CEvent m_startedEvent{false};
    CCommandThread m_thread;
    int m_waitTimeout = -1;
    const IPerformanceCounter* m_counter;
    std::int64_t m_frequency = 1;
    CTimerSerializer m_timerSerializer;
    std::atomic<unsigned> m_loopThreadId{0};
    std::shared_ptr<std::atomic<bool>> m_alive = std::make_shared<std::atomic<bool>>(true);
};

// Raised on any thread to have a timer's command run at the loop's next pass. Real-time safe: a raise is
// an atomic exchange and, only the first time since the last run and only while the loop sleeps, a
// futex wake; it never locks or allocates. Raises before the next run count once. Execute raises too, so
// that code below the loop can hold it as a plain command.
class CTimerTrigger : public virtual Core::ICommand
{
public:
    CTimerTrigger() = default;
    CTimerTrigger(const CTimerTrigger&) = delete;
    CTimerTrigger& operator=(const CTimerTrigger&) = delete;

    void Raise();
    void Execute() override { Raise(); }

private:
    friend class CMessageLoop;
    std::atomic<bool> m_raised{false};
    // Set while a timer of a loop holds the trigger.
    std::atomic<CMessageLoop::IWakeSource*> m_wake{nullptr};
};

// Started on construction. A host may exit without closing every instance: at exit (or when the library
// is unloaded) every loop of this kind still alive stops before the process-wide objects its timers use
// are destroyed.
class CMessageLoopThread : public CMessageLoop
{
public:
    CMessageLoopThread();
    ~CMessageLoopThread() override;

    // What the exit runs; for tests.
    static void StopAllLoops();
};

} // namespace Tessik::System
