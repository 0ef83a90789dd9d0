// A thread invoker that queues what other threads post for the thread that built it, which runs the queue
// when the test says so (every wait bounded), and a listener that records the thread it heard on.
#pragma once

#include "core/EventProvider.h"
#include "datamodel/LockedQueueInvoker.h"

#include <atomic>
#include <thread>

// Posts queue for the thread that built it: only that thread counts as the invoker's.
class CThreadQueueInvoker : public CLockedQueueInvoker
{
public:
    bool IsInvokerThread() const override { return std::this_thread::get_id() == m_owner; }

private:
    const std::thread::id m_owner = std::this_thread::get_id();
};

struct CThreadListener : public virtual Tessik::Core::INotify
{
    void Notify() override
    {
        ++count;
        thread = std::this_thread::get_id();
    }
    std::atomic<int> count{0};
    std::thread::id thread;
};
