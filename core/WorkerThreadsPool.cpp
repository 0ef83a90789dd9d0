#include "core/WorkerThreadsPool.h"

#include "core/Lock.h"

#include <algorithm>

namespace Tessik::System {

class CWorkerThreadsPool::CPoolWorkerThread : public virtual Core::ICommand
{
public:
    explicit CPoolWorkerThread(CWorkerThreadsPool* pool) : m_thread(this, false, false), m_pool(pool) {}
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
        while (m_pool->WaitForWake(m_running))
            m_pool->RunPendingTasks();
    }

private:
    CCommandThread m_thread;
    std::atomic<bool> m_running{false};
    CWorkerThreadsPool* m_pool;
};

CWorkerThreadsPool::CWorkerThreadsPool(int maxThreads, float priority)
    : m_maxThreads(maxThreads < 0 ? CThread::GetProcessorsCount() : maxThreads), m_priority(priority)
{
    m_threads.reserve(std::size_t(m_maxThreads));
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

bool CWorkerThreadsPool::WaitUntilIdle(int timeoutMs)
{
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
    }
    task->m_registered = true;
    // One thread per task, up to the maximum.
    if (m_threads.size() < m_tasks.size() && std::size_t(m_maxThreads) >= m_tasks.size()) {
        m_threads.push_back(std::make_unique<CPoolWorkerThread>(this));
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
    m_wakeCount.Value().fetch_add(count);
    if (IWorkerThreadsPoolObserver* observer = m_observer.load())
        observer->OnWakesReleased(count);
    if (count == 1)
        m_wakeCount.WakeOne();
    else
        m_wakeCount.WakeAll();
}

bool CWorkerThreadsPool::WaitForWake(const std::atomic<bool>& running)
{
    std::atomic<int>& wakes = m_wakeCount.Value();
    IWorkerThreadsPoolObserver* observer = m_observer.load();
    bool slept = false;
    int count = wakes.load();
    for (;;) {
        if (count == 0) {
            if (observer != nullptr && !slept)
                observer->OnThreadSleeps();
            slept = true;
            // Sleeps until the count is no longer 0 (or returns spuriously); a wake released before the
            // sleep starts is seen, not lost.
            m_wakeCount.WaitWhile(0);
            count = wakes.load();
        } else if (wakes.compare_exchange_weak(count, count - 1)) {
            break;
        }
    }
    if (observer != nullptr && slept)
        observer->OnThreadWakes();
    if (!running) {
        // A stopping thread seeks no more.
        m_seekers.fetch_sub(1);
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
// wakes another thread, and stops seeking before its last look, so a trigger it did not see wakes a thread.
void CWorkerThreadsPool::RunPendingTasks()
{
    for (;;) {
        CWorkerTask* task = TakePendingTask();
        m_seekers.fetch_sub(1);
        if (task == nullptr && (task = TakePendingTask()) == nullptr)
            return;
        task->Execute();
        // Cleared before the look that follows, so that a trigger that saw the run finds that look.
        task->m_running.store(false);
        task->m_lock.Unlock();
        FinishRun();
        m_seekers.fetch_add(1);
    }
}

void CWorkerThreadsPool::Signal()
{
    // A thread that seeks (woken, or between runs) looks at every task again before it sleeps.
    if (m_seekers.load() == 0)
        ReleaseWake(1);
}

CWorkerThreadsPool::CWorkerTask::CWorkerTask(CWorkerThreadsPool* pool, Core::ICommand* command, bool owned)
    : m_pool(pool), m_command(command, owned)
{
}

CWorkerThreadsPool::CWorkerTask::~CWorkerTask()
{
    m_pool->Unregister(this);
}

void CWorkerThreadsPool::TriggerTogether(IPoolWorkerTask* const* tasks, int count)
{
    bool signal = false;
    for (int i = 0; i < count; ++i) {
        // A virtual call rather than a cast: this runs on the audio thread on every wake.
        if (IPoolWorkerTask* task = tasks[i])
            signal = task->ArmIn(*this) || signal;
    }
    if (signal)
        Signal();
}

bool CWorkerThreadsPool::CWorkerTask::Arm()
{
    // Counted before the run can start, so that the count of runs outstanding never goes below 0.
    m_pool->m_outstanding.Value().fetch_add(1);
    // A run in progress on a pool thread takes the new run after it: no thread is woken for it.
    if (m_pending.exchange(1) == 0)
        return !m_running.load();
    m_pool->FinishRun();
    return false;
}

bool CWorkerThreadsPool::CWorkerTask::ArmIn(const CWorkerThreadsPool& pool)
{
    if (m_pool == &pool)
        return Arm();
    Trigger();
    return false;
}

void CWorkerThreadsPool::CWorkerTask::Trigger()
{
    if (Arm())
        m_pool->Signal();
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
