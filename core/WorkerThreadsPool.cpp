#include "core/WorkerThreadsPool.h"

#include "core/Lock.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace Tessik::System {

class CWorkerThreadsPool::CPoolWorkerThread : public virtual Core::ICommand
{
public:
    CPoolWorkerThread(CWorkerThreadsPool* pool, int slot) : m_thread(this, false, false), m_pool(pool), m_slot(slot) {}
    ~CPoolWorkerThread() override { m_thread.Wait(-1); }

    void Start(float priority)
    {
        m_running = true;
        m_thread.Start(priority);
    }
    void RequestStop() { m_running = false; }

    // The thread body.
    void Execute() override
    {
        while (m_pool->WaitForWake(m_slot, m_running)) {
            m_pool->Gather();
            m_pool->RunPendingTasks();
        }
    }

private:
    CCommandThread m_thread;
    std::atomic<bool> m_running{false};
    CWorkerThreadsPool* m_pool;
    const int m_slot;
};

CWorkerThreadsPool::CWorkerThreadsPool(int maxThreads, float priority)
    : m_maxThreads(maxThreads < 0 ? CThread::GetProcessorsCount() : maxThreads), m_priority(priority)
{
    m_threads.reserve(std::size_t(m_maxThreads));
    m_sleepers.reset(new CSleeper[std::size_t(m_maxThreads)]);
    m_asleepWords = (m_maxThreads + 63) / 64;
    m_asleep.reset(new std::atomic<std::uint64_t>[std::size_t(m_asleepWords)]);
    for (int i = 0; i < m_asleepWords; ++i)
        m_asleep[std::size_t(i)].store(0);
}

CWorkerThreadsPool::~CWorkerThreadsPool()
{
    Core::CLockGuard guard(m_registrationLock);
    StopAllThreads();
}

CWorkerThreadsPool& CWorkerThreadsPool::GetSharedPool()
{
    static CWorkerThreadsPool pool(-1, 0.5f);
    return pool;
}

CWorkerThreadsPool& CWorkerThreadsPool::GetRealTimePool()
{
    static CWorkerThreadsPool pool(std::max(0, CThread::GetProcessorsCount() - 1), 1.0f);
    return pool;
}

IPoolWorkerTask* CWorkerThreadsPool::CreateTask(Core::ICommand* command, bool owned)
{
    if (command == nullptr)
        return nullptr;
    auto* task = new CWorkerTask(this, command, owned);
    Register(task);
    return task;
}

IWaitablePoolWorkerTask* CWorkerThreadsPool::CreateWaitableTask(Core::ICommand* command, bool owned)
{
    if (command == nullptr)
        return nullptr;
    auto* task = new CWaitableWorkerTask(this, command, owned);
    Register(task);
    return task;
}

void CWorkerThreadsPool::Synchronize()
{
    Core::CLockGuard guard(m_registrationLock);
}

void CWorkerThreadsPool::WakeMarked()
{
    bool marked = false;
    {
        Core::CLockGuard arrayGuard(m_arrayLock);
        for (CWorkerTask* task : m_tasks) {
            int expected = CWorkerTask::kMarked;
            marked = task->m_pending.compare_exchange_strong(expected, CWorkerTask::kPending) || marked;
        }
    }
    if (marked)
        Signal(EPoolWake::ifNoneSeeks);
}

bool CWorkerThreadsPool::WaitUntilIdle(int timeoutMs)
{
    WakeMarked();
    const CWaitDeadline deadline(timeoutMs);
    for (int outstanding = m_outstanding.Value().load(); outstanding != 0; outstanding = m_outstanding.Value().load()) {
        const int left = deadline.Left();
        if (left == 0)
            return false;
        m_outstanding.WaitWhile(outstanding, left);
    }
    return true;
}

void CWorkerThreadsPool::FinishRun()
{
    if (m_outstanding.Value().fetch_sub(1) == 1)
        m_outstanding.WakeAll();
}

int CWorkerThreadsPool::GetThreadsCount() const
{
    Core::CLockGuard guard(m_registrationLock);
    return int(m_threads.size());
}

void CWorkerThreadsPool::Register(CWorkerTask* task)
{
    Core::CLockGuard guard(m_registrationLock);
    {
        Core::CLockGuard arrayGuard(m_arrayLock);
        task->m_index = int(m_tasks.size());
        m_tasks.push_back(task);
        m_taskCount.store(int(m_tasks.size()), std::memory_order_relaxed);
    }
    task->m_registered = true;
    // One thread per task, up to the maximum.
    if (m_threads.size() < m_tasks.size() && std::size_t(m_maxThreads) >= m_tasks.size()) {
        m_threads.push_back(std::make_unique<CPoolWorkerThread>(this, int(m_threads.size())));
        m_threads.back()->Start(m_priority);
    }
}

void CWorkerThreadsPool::Unregister(CWorkerTask* task)
{
    Core::CLockGuard guard(m_registrationLock);
    if (!task->m_registered)
        return;
    task->m_registered = false;
    {
        Core::CLockGuard arrayGuard(m_arrayLock);
        const int index = task->m_index;
        if (index >= 0 && index < int(m_tasks.size())) {
            m_tasks.erase(m_tasks.begin() + index);
            m_taskCount.store(int(m_tasks.size()), std::memory_order_relaxed);
            for (int i = index; i < int(m_tasks.size()); ++i)
                m_tasks[std::size_t(i)]->m_index = i;
        }
        task->m_index = -1;
    }
    {
        // A run in progress finishes before the task goes; a pending one never comes.
        Core::CLockGuard taskGuard(task->m_lock);
    }
    if (task->m_pending.exchange(0) != 0)
        FinishRun();
    if (m_tasks.empty())
        StopAllThreads();
}

void CWorkerThreadsPool::StopAllThreads()
{
    for (auto& thread : m_threads)
        thread->RequestStop();
    ReleaseWake(int(m_threads.size()));
    // Each waits for its thread to end; the capacity stays, so later registrations start threads again.
    m_threads.clear();
}

void CWorkerThreadsPool::ReleaseWake(int count)
{
    if (count <= 0)
        return;
    // Each wake makes a seeker, counted before the wake can be taken.
    m_seekers.fetch_add(count);
    m_awake.fetch_add(count);
    m_wakeCount.fetch_add(count);
    if (IWorkerThreadsPoolObserver* observer = m_observer.load())
        observer->OnWakesReleased(count);
    for (int i = 0; i < count && WakeLastSleeper(); ++i) {
    }
}

bool CWorkerThreadsPool::WakeLastSleeper()
{
    for (;;) {
        int last = -1;
        std::uint64_t lastOrder = 0;
        for (int w = 0; w < m_asleepWords; ++w) {
            for (std::uint64_t bits = m_asleep[std::size_t(w)].load(); bits != 0; bits &= bits - 1) {
                const int slot = w * 64 + __builtin_ctzll(bits);
                const std::uint64_t order = m_sleepers[std::size_t(slot)].order.load();
                if (last < 0 || order > lastOrder) {
                    last = slot;
                    lastOrder = order;
                }
            }
        }
        if (last < 0)
            return false;
        const std::uint64_t bit = std::uint64_t(1) << (last % 64);
        // Claimed meanwhile by another waker, or by the thread itself: look again.
        if ((m_asleep[std::size_t(last / 64)].fetch_and(~bit) & bit) == 0)
            continue;
        CFutexWord& woken = m_sleepers[std::size_t(last)].woken;
        woken.Value().store(1);
        woken.WakeOne();
        return true;
    }
}

bool CWorkerThreadsPool::WaitForWake(int slot, const std::atomic<bool>& running)
{
    std::atomic<int>& wakes = m_wakeCount;
    CSleeper& sleeper = m_sleepers[std::size_t(slot)];
    std::atomic<std::uint64_t>& asleep = m_asleep[std::size_t(slot / 64)];
    const std::uint64_t bit = std::uint64_t(1) << (slot % 64);
    IWorkerThreadsPoolObserver* observer = m_observer.load();
    bool slept = false;
    int count = wakes.load();
    for (;;) {
        if (count > 0) {
            if (wakes.compare_exchange_weak(count, count - 1))
                break;
            continue;
        }
        sleeper.woken.Value().store(0);
        sleeper.order.store(m_sleepOrder.fetch_add(1) + 1);
        asleep.fetch_or(bit);
        // A wake released before the thread showed itself asleep is seen, not lost: the thread takes it,
        // unless a waker claimed the thread meanwhile, which then wakes it.
        if (wakes.load() > 0 && (asleep.fetch_and(~bit) & bit) != 0) {
            count = wakes.load();
            continue;
        }
        // Told once the thread can be woken: a test that waits for it to sleep then knows which slept last.
        if (observer != nullptr && !slept)
            observer->OnThreadSleeps();
        slept = true;
        while (sleeper.woken.Value().load() == 0)
            sleeper.woken.WaitWhile(0);
        count = wakes.load();
    }
    if (observer != nullptr && slept)
        observer->OnThreadWakes();
    if (!running) {
        // A stopping thread seeks no more.
        m_seekers.fetch_sub(1);
        m_awake.fetch_sub(1);
        return false;
    }
    return true;
}

CWorkerThreadsPool::CWorkerTask* CWorkerThreadsPool::TakePendingTask()
{
    Core::CLockGuard arrayGuard(m_arrayLock);
    const int count = int(m_tasks.size());
    for (int looked = 0; looked < count; ++looked) {
        m_pickCursor = (m_pickCursor + 1) % count;
        CWorkerTask* task = m_tasks[std::size_t(m_pickCursor)];
        if (task->m_running.load())
            continue;
        if (task->m_pending.exchange(0) != 0) {
            task->m_running.store(true);
            // Locked before the array lock is released, so the task cannot be unregistered between being
            // chosen and running.
            task->m_lock.Lock();
            return task;
        }
    }
    return nullptr;
}

// The woken thread runs every task it finds pending, one after the other, so that tasks triggered together
// (a frame of each channel) cost one wake. It stops seeking while it runs a task, so a trigger meanwhile
// wakes another thread (a batched one does not: the thread is still awake), and stops seeking and being
// awake before its last look, so a trigger it did not see wakes a thread.
void CWorkerThreadsPool::RunPendingTasks()
{
    for (;;) {
        CWorkerTask* task = TakePendingTask();
        m_seekers.fetch_sub(1);
        if (task == nullptr) {
            m_awake.fetch_sub(1);
            if ((task = TakePendingTask()) == nullptr)
                return;
            m_awake.fetch_add(1);
        }
        task->Execute();
        // Cleared before the look that follows, so that a trigger that saw the run finds that look.
        task->m_running.store(false);
        task->m_lock.Unlock();
        FinishRun();
        // Seeking before it stops running, so that it is never counted as asleep while it will look again.
        m_seekers.fetch_add(1);
    }
}

void CWorkerThreadsPool::Signal(EPoolWake wake, int gatherMicroseconds, int armed)
{
    // A thread that seeks (woken, or between runs) looks at every task again before it sleeps, and one that
    // runs a task does so after the run.
    if (wake == EPoolWake::ifNoneSeeks && m_seekers.load() == 0) {
        ReleaseWake(1);
    } else if (wake == EPoolWake::ifNoneAwake && m_awake.load() == 0) {
        // Alone in the pool, nothing else can come to be gathered.
        if (gatherMicroseconds > 0 && m_taskCount.load(std::memory_order_relaxed) > armed)
            m_gatherMicroseconds.store(gatherMicroseconds);
        ReleaseWake(1);
    }
}

void CWorkerThreadsPool::Gather()
{
    // Still a seeker meanwhile: the runs triggered now wake nobody, and this thread takes them all.
    if (const int microseconds = m_gatherMicroseconds.exchange(0); microseconds > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
}

CWorkerThreadsPool::CWorkerTask::CWorkerTask(CWorkerThreadsPool* pool, Core::ICommand* command, bool owned)
    : m_pool(pool), m_command(command, owned)
{
}

CWorkerThreadsPool::CWorkerTask::~CWorkerTask()
{
    m_pool->Unregister(this);
}

void CWorkerThreadsPool::TriggerTogether(IPoolWorkerTask* const* tasks, int count, bool batched, int gatherMicroseconds)
{
    EPoolWake wake = EPoolWake::none;
    int armed = 0;
    for (int i = 0; i < count; ++i) {
        // A virtual call rather than a cast: this runs on the audio thread on every wake.
        if (IPoolWorkerTask* task = tasks[i]) {
            wake = std::max(wake, task->ArmIn(*this, batched, gatherMicroseconds));
            ++armed;
        }
    }
    Signal(wake, gatherMicroseconds, armed);
}

EPoolWake CWorkerThreadsPool::CWorkerTask::Arm(bool batched)
{
    // Counted before the run can start, so that the count of runs outstanding never goes below 0.
    m_pool->m_outstanding.Value().fetch_add(1);
    int previous = m_pending.load();
    if (batched) {
        // A run only marked is this one, and gets its wake now.
        do {
            if (previous == kPending || previous == kPendingBatched) {
                m_pool->FinishRun();
                return EPoolWake::none;
            }
        } while (!m_pending.compare_exchange_weak(previous, kPendingBatched));
        if (previous == kMarked)
            m_pool->FinishRun();
    } else {
        previous = m_pending.exchange(kPending);
        if (previous != kIdle)
            m_pool->FinishRun();
        if (previous == kPending)
            return EPoolWake::none;
        // A run that waited for the busy threads (batched) waits no longer: its wake is given now.
    }
    // A run in progress on a pool thread takes the new run after it: no thread is woken for it.
    if (m_running.load())
        return EPoolWake::none;
    return batched ? EPoolWake::ifNoneAwake : EPoolWake::ifNoneSeeks;
}

EPoolWake CWorkerThreadsPool::CWorkerTask::ArmIn(const CWorkerThreadsPool& pool, bool batched, int gatherMicroseconds)
{
    if (m_pool == &pool)
        return Arm(batched);
    return IPoolWorkerTask::ArmIn(pool, batched, gatherMicroseconds);
}

void CWorkerThreadsPool::CWorkerTask::MarkPending()
{
    m_pool->m_outstanding.Value().fetch_add(1);
    int previous = kIdle;
    if (!m_pending.compare_exchange_strong(previous, kMarked))
        m_pool->FinishRun();
}

void CWorkerThreadsPool::CWorkerTask::Trigger()
{
    m_pool->Signal(Arm(false));
}

void CWorkerThreadsPool::CWorkerTask::TriggerBatched(int gatherMicroseconds)
{
    m_pool->Signal(Arm(true), gatherMicroseconds);
}

bool CWorkerThreadsPool::CWorkerTask::RunIfPending()
{
    if (m_pending.exchange(0) == 0)
        return false;
    // Under the task's lock, like a pool thread's run, so that runs never overlap.
    {
        Core::CLockGuard guard(m_lock);
        Execute();
    }
    m_pool->FinishRun();
    return true;
}

void CWorkerThreadsPool::CWorkerTask::Execute()
{
    if (Core::ICommand* command = m_command.GetObject())
        command->Execute();
}

CWorkerThreadsPool::CWaitableWorkerTask::CWaitableWorkerTask(CWorkerThreadsPool* pool, Core::ICommand* command,
                                                             bool owned)
    : CWorkerTask(pool, command, owned)
{
}

CWorkerThreadsPool::CWaitableWorkerTask::~CWaitableWorkerTask()
{
    // Before the event goes: a pool thread may be running this task's Execute.
    m_pool->Unregister(this);
}

void CWorkerThreadsPool::CWaitableWorkerTask::Wait()
{
    m_event.Wait(-1);
}

void CWorkerThreadsPool::CWaitableWorkerTask::Execute()
{
    CWorkerTask::Execute();
    m_event.Set();
}

} // namespace Tessik::System
