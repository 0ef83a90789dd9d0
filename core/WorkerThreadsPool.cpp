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
            m_pool->RunOneTask();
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
        // A run in progress finishes before the task goes.
        Core::CLockGuard taskGuard(task->m_lock);
    }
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
    m_wakeCount.fetch_add(count);
    if (count == 1)
        m_wakeCount.notify_one();
    else
        m_wakeCount.notify_all();
}

bool CWorkerThreadsPool::WaitForWake(const std::atomic<bool>& running)
{
    int count = m_wakeCount.load();
    for (;;) {
        if (count == 0) {
            // Returns once the count is no longer 0 (or spuriously); a wake released before the wait
            // starts is seen, not lost.
            m_wakeCount.wait(0);
            count = m_wakeCount.load();
        } else if (m_wakeCount.compare_exchange_weak(count, count - 1)) {
            break;
        }
    }
    return running;
}

void CWorkerThreadsPool::RunOneTask()
{
    CWorkerTask* chosen = nullptr;
    {
        Core::CLockGuard arrayGuard(m_arrayLock);
        const int count = int(m_tasks.size());
        for (int looked = 0; looked < count; ++looked) {
            m_pickCursor = (m_pickCursor + 1) % count;
            CWorkerTask* task = m_tasks[std::size_t(m_pickCursor)];
            if (task->m_pending.exchange(0) != 0) {
                // Locked before the array lock is released, so the task cannot be unregistered
                // between being chosen and running.
                task->m_lock.Lock();
                chosen = task;
                break;
            }
        }
    }
    if (chosen == nullptr)
        return;
    chosen->Execute();
    chosen->m_lock.Unlock();
}

CWorkerThreadsPool::CWorkerTask::CWorkerTask(CWorkerThreadsPool* pool, Core::ICommand* command, bool owned)
        : m_pool(pool), m_command(command, owned)
{}

CWorkerThreadsPool::CWorkerTask::~CWorkerTask()
{
    m_pool->Unregister(this);
}

void CWorkerThreadsPool::CWorkerTask::Trigger()
{
    if (m_pending.exchange(1) == 0)
        m_pool->ReleaseWake(1);
}

bool CWorkerThreadsPool::CWorkerTask::RunIfPending()
{
    if (m_pending.exchange(0) == 0)
        return false;
    // Under the task's lock, like a pool thread's run, so that runs never overlap.
    Core::CLockGuard guard(m_lock);
    Execute();
    return true;
}

void CWorkerThreadsPool::CWorkerTask::Execute()
{
    if (Core::ICommand* command = m_command.GetObject())
        command->Execute();
}

CWorkerThreadsPool::CWaitableWorkerTask::CWaitableWorkerTask(CWorkerThreadsPool* pool,
                                                             Core::ICommand* command, bool owned)
        : CWorkerTask(pool, command, owned)
{}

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
