// Runs registered worker tasks on a small set of threads. A task is registered once and triggered as
// often as there is work for it; threads are created only as tasks are registered, one per task up to
// the pool's maximum. A task never runs on two threads at once.
#pragma once

#include "core/Command.h"
#include "core/CriticalSection.h"
#include "core/FutexWord.h"
#include "core/Ownership.h"
#include "core/Thread.h"
#include "core/WaitableEvent.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace Tessik::System {

class IWorkerTask
{
public:
    // Safe on the audio thread: atomic operations and at most a wake of a sleeping thread, never a lock.
    virtual void Trigger() = 0;
    virtual ~IWorkerTask() = default;
};

class CWorkerThreadsPool;

// Which threads a task made pending asks its pool to wake.
enum class EPoolWake
{
    // None: a thread will run the task already.
    none,
    // One when no pool thread is awake.
    ifNoneAwake,
    // One when no awake thread will look at every task before it runs another.
    ifNoneSeeks
};

class IPoolWorkerTask : public virtual IWorkerTask
{
public:
    // Runs the task now, on the calling thread, when it is pending.
    virtual bool RunIfPending() = 0;
    // For a run that is short and may wait its turn: a pool thread that is awake (running another task,
    // or about to look for one) takes it after its current run rather than another thread being woken; a
    // thread is woken when none is awake. When the pool has other tasks, the thread woken so waits up to
    // gatherMicroseconds before it looks, so that the batched runs triggered meanwhile (the blocks of the
    // other plug-ins a host runs after this one) are taken in the same wake. A Trigger before the run began gives the wake Trigger gives. Safe on
    // the audio thread, as Trigger is.
    virtual void TriggerBatched(int gatherMicroseconds)
    {
        (void)gatherMicroseconds;
        Trigger();
    }
    // Makes the task pending without waking a thread when it belongs to pool, and says which wake pool must
    // then give (batched as TriggerBatched is). A task of another pool, or of another kind, is triggered
    // on its own.
    virtual EPoolWake ArmIn(const CWorkerThreadsPool& pool, bool batched, int gatherMicroseconds)
    {
        (void)pool;
        if (batched)
            TriggerBatched(gatherMicroseconds);
        else
            Trigger();
        return EPoolWake::none;
    }
    // For work that may wait until a thread looks at the tasks anyway (after a run in progress, or woken
    // for another trigger): makes the task pending and wakes nobody, with atomic operations alone, so that
    // the audio thread makes no system call for it. A later Trigger still gives its wake. A task of another
    // kind is triggered.
    virtual void MarkPending() { Trigger(); }
};

class IWaitablePoolWorkerTask : public virtual IPoolWorkerTask
{
public:
    // Returns after the task's next run; one run releases one Wait.
    virtual void Wait() = 0;
};

// What a pool's threads do, reported as it happens, so that a test orders its steps on the pool's own events
// rather than on time. Called on the pool's threads, and for a wake on the triggering thread (the audio
// thread too): it must never block there.
class IWorkerThreadsPoolObserver
{
public:
    // Wakes for count threads were released.
    virtual void OnWakesReleased(int count) = 0;
    // A thread found no wake to take and goes to sleep; it has since woken with one.
    virtual void OnThreadSleeps() = 0;
    virtual void OnThreadWakes() = 0;
    virtual ~IWorkerThreadsPoolObserver() = default;
};

class CWorkerThreadsPool final
{
public:
    class CWorkerTask;
    class CWaitableWorkerTask;
    class CPoolWorkerThread;

    // A negative maximum means one thread per logical processor.
    CWorkerThreadsPool(int maxThreads, float priority);
    CWorkerThreadsPool(const CWorkerThreadsPool&) = delete;
    CWorkerThreadsPool& operator=(const CWorkerThreadsPool&) = delete;
    // Stops and joins every thread. Tasks are deleted before their pool.
    ~CWorkerThreadsPool();

    // Null for a null command. The caller owns the task; deleting it unregisters it and waits for a run
    // in progress.
    virtual IPoolWorkerTask* CreateTask(Core::ICommand* command, bool owned);
    virtual IWaitablePoolWorkerTask* CreateWaitableTask(Core::ICommand* command, bool owned);
    // Triggers tasks of this pool as one (batched as TriggerBatched is, when asked): the pool is signalled
    // once, after all of them are pending, so that the thread it wakes finds them all rather than a second
    // thread being woken for the last. Safe on the audio thread, as Trigger is; a task of another pool is
    // triggered on its own.
    void TriggerTogether(IPoolWorkerTask* const* tasks, int count, bool batched = false, int gatherMicroseconds = 0);
    // Returns when no registration, removal or stop is in progress.
    void Synchronize();
    // True once every triggered run of every task has finished, runs triggered meanwhile included; false
    // after timeoutMs milliseconds (-1 waits without limit). Lets a test pace its input by the work done: the
    // runs marked pending before the call get their wake, as if triggered.
    bool WaitUntilIdle(int timeoutMs);

    // Set before the first task is registered and kept until the pool is gone (null: none).
    void SetObserver(IWorkerThreadsPoolObserver* observer) { m_observer = observer; }

    int GetThreadsCount() const;
    int GetMaxThreads() const { return m_maxThreads; }

    // Process-wide pools, created on first use: one thread per processor at normal priority, and one
    // fewer at time-critical priority.
    static CWorkerThreadsPool& GetSharedPool();
    static CWorkerThreadsPool& GetRealTimePool();

private:
    void Register(CWorkerTask* task);
    void Unregister(CWorkerTask* task);
    void StopAllThreads();
    // The runs marked pending get the wake of a trigger.
    void WakeMarked();
    void ReleaseWake(int count);
    // Wakes the thread that went to sleep last, whose processor and caches are the likeliest to be warm;
    // false when none sleeps.
    bool WakeLastSleeper();
    bool WaitForWake(int slot, const std::atomic<bool>& running);
    // armed: how many tasks the signal is for; a woken thread gathers only when the pool has others.
    void Signal(EPoolWake wake, int gatherMicroseconds = 0, int armed = 1);
    // A woken thread: waits as long as the batched trigger that woke it asked for.
    void Gather();
    CWorkerTask* TakePendingTask();
    void RunPendingTasks();
    void FinishRun();

    int m_pickCursor = -1; // guarded by the array lock
    std::vector<CWorkerTask*> m_tasks;
    mutable CCriticalSection m_arrayLock;
    mutable CCriticalSection m_registrationLock;
    std::vector<std::unique_ptr<CPoolWorkerThread>> m_threads;
    const int m_maxThreads;
    // Wakes not yet taken by a thread. Triggers come from the audio thread, so the releasing side only
    // adds and wakes a sleeper if there is one; no mutex pairs it with the threads' wait.
    std::atomic<int> m_wakeCount{0};
    // Where each thread (by its place in the thread array) sleeps, with the order it went to sleep in, and
    // which of them sleep, a bit each: a waker claims a sleeper by clearing its bit.
    struct alignas(64) CSleeper
    {
        CFutexWord woken{0};
        std::atomic<std::uint64_t> order{0};
    };
    std::unique_ptr<CSleeper[]> m_sleepers;
    std::unique_ptr<std::atomic<std::uint64_t>[]> m_asleep;
    int m_asleepWords = 0;
    std::atomic<std::uint64_t> m_sleepOrder{0};
    // Threads that will look at every task before they sleep: woken ones (and wakes not taken yet) that
    // are not running a task. A trigger wakes a thread only when there is none.
    std::atomic<int> m_seekers{0};
    // Seekers and the threads running a task, which all look at every task again before they sleep: a
    // batched trigger wakes a thread only when there is none.
    std::atomic<int> m_awake{0};
    // What the batched trigger that woke a thread asked it to wait before it looks.
    std::atomic<int> m_gatherMicroseconds{0};
    // The tasks registered, for the triggering thread, which does not take the array lock.
    std::atomic<int> m_taskCount{0};
    // Triggered runs not finished yet.
    CFutexWord m_outstanding{0};
    const float m_priority;
    std::atomic<IWorkerThreadsPoolObserver*> m_observer{nullptr};
};

class CWorkerThreadsPool::CWorkerTask : public virtual IPoolWorkerTask, public virtual Core::ICommand
{
public:
    CWorkerTask(CWorkerThreadsPool* pool, Core::ICommand* command, bool owned);
    ~CWorkerTask() override;

    void Trigger() override;
    void TriggerBatched(int gatherMicroseconds) override;
    bool RunIfPending() override;
    // Trigger without the signal: the wake the pool must then give.
    EPoolWake Arm(bool batched);
    EPoolWake ArmIn(const CWorkerThreadsPool& pool, bool batched, int gatherMicroseconds) override;
    void MarkPending() override;
    void Execute() override;

private:
    friend class CWorkerThreadsPool;

    CWorkerThreadsPool* m_pool;
    int m_index = -1;
    bool m_registered = false; // guarded by the registration lock
    // Idle, or pending: from a batched trigger only, whose run may wait for the awake threads, or not; or
    // marked only, for which no wake was given.
    static constexpr int kIdle = 0;
    static constexpr int kPending = 1;
    static constexpr int kPendingBatched = 2;
    static constexpr int kMarked = 3;
    std::atomic<int> m_pending{kIdle};
    // Set while a pool thread runs the task. That thread looks at every task again after the run, so a
    // trigger meanwhile needs no wake, and another thread leaves the task to it rather than wait for its lock.
    std::atomic<bool> m_running{false};
    Core::TOwnership<Core::ICommand> m_command;
    CCriticalSection m_lock;
};

class CWorkerThreadsPool::CWaitableWorkerTask : public CWorkerTask, public virtual IWaitablePoolWorkerTask
{
public:
    CWaitableWorkerTask(CWorkerThreadsPool* pool, Core::ICommand* command, bool owned);
    ~CWaitableWorkerTask() override;

    void Wait() override;
    void Execute() override;

private:
    CWaitableEvent m_event{false};
};

} // namespace Tessik::System
