/*
 * Runs the proxy between two real worker threads and checks that listeners are called on the
 * target thread. The source provider is fired by commands posted to its own worker; the proxy then
 * passes each event to the target worker's queue. Flushing the source worker before the target
 * worker makes the number of deliveries exact, and destroying the proxy with work still queued
 * tests late deliveries.
 */
#include "core/EventProviderMTProxy.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

using Tessik::Core::ICommand;

namespace {

// A thread that runs commands handed to it, in order.
class CWorkerInvoker : public Tessik::System::IThreadInvoker
{
public:
    CWorkerInvoker() : m_thread([this] { Run(); }) {}
    ~CWorkerInvoker() override
    {
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            // Set under the mutex so that Run cannot miss it between testing its condition and
            // going to sleep.
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    bool Invoke(ICommand* command, bool destroyAfter) override
    {
        // Posting from the worker itself would wait for a job that this same thread has to run.
        if (IsInvokerThread()) {
            command->Execute();
            if (destroyAfter)
                delete command;
            return true;
        }
        std::mutex doneMutex;
        std::condition_variable doneWake;
        bool done = false;
        Post([&] {
            command->Execute();
            if (destroyAfter)
                delete command;
            // The lock is held while notifying, so the waiter cannot see done, return and destroy
            // doneWake while it is being signalled.
            std::lock_guard<std::mutex> guard(doneMutex);
            done = true;
            doneWake.notify_all();
        });
        std::unique_lock<std::mutex> guard(doneMutex);
        return doneWake.wait_for(guard, std::chrono::seconds(60), [&] { return done; });
    }

    bool InvokeAsync(ICommand* command, bool destroyAfter) override
    {
        // Captured by value because the job usually runs after this call has returned.
        Post([command, destroyAfter] {
            command->Execute();
            if (destroyAfter)
                delete command;
        });
        return true;
    }

    bool IsInvokerThread() const override { return std::this_thread::get_id() == m_thread.get_id(); }

    // Waits until everything posted so far has run.
    bool Flush() { return Invoke(&m_nothing, false); }

private:
    // Flush sends this empty command through Invoke. Jobs run in the order posted, so its
    // completion means that all earlier ones are complete.
    struct CNothing : ICommand
    {
        void Execute() override {}
    } m_nothing;

    void Post(std::function<void()> job)
    {
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_jobs.push_back(std::move(job));
        }
        m_wake.notify_all();
    }

    void Run()
    {
        std::unique_lock<std::mutex> guard(m_mutex);
        for (;;) {
            m_wake.wait(guard, [this] { return m_stop || !m_jobs.empty(); });
            // Reached with no jobs just when stopping, so work that is still queued at destruction
            // runs before the thread ends.
            if (m_jobs.empty())
                return;
            auto job = std::move(m_jobs.front());
            m_jobs.pop_front();
            // Unlocked while the job runs, so the job and other threads can post more work without
            // deadlock.
            guard.unlock();
            job();
            guard.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_stop = false;
    // Declared last because the thread starts in the constructor and Run at once uses the mutex,
    // queue and stop flag, which must already exist.
    std::thread m_thread;
};

struct CThreadCheck : Tessik::Core::INotify
{
    explicit CThreadCheck(const CWorkerInvoker& invoker) : target(invoker) {}
    void Notify() override
    {
        EXPECT_TRUE(target.IsInvokerThread());
        ++calls;
    }
    const CWorkerInvoker& target;
    // Atomic because the target thread increments it while the test thread reads it.
    std::atomic<int> calls{0};
};

TEST(EventProviderMTProxyThreadsTest, SourceEventsReachListenersOnTheTargetThread)
{
    CWorkerInvoker sourceThread, targetThread;
    Tessik::Core::CEventProvider source; // touched only on the source thread
    CThreadCheck listener(targetThread);
    auto proxy = std::make_unique<Tessik::DataModel::CEventProviderMTProxy>(&source, &targetThread, &sourceThread);
    proxy->AddListener(listener);

    struct CFire : ICommand
    {
        void Execute() override { source->Notify(); }
        Tessik::Core::CEventProvider* source;
    } fire;
    fire.source = &source;
    for (int i = 0; i < 50; ++i)
        sourceThread.InvokeAsync(&fire, false);
    // Once the source worker is flushed, all 50 deliveries are in the target's queue; flushing in
    // the other order could miss some.
    ASSERT_TRUE(sourceThread.Flush());
    ASSERT_TRUE(targetThread.Flush());
    EXPECT_EQ(listener.calls.load(), 50);

    // Destroy while deliveries may still be queued on the target thread.
    for (int i = 0; i < 50; ++i)
        sourceThread.InvokeAsync(&fire, false);
    ASSERT_TRUE(sourceThread.Flush());
    proxy.reset();
    ASSERT_TRUE(targetThread.Flush());
    // Anywhere from none to all of the second 50 may have run before the proxy was destroyed, so
    // just the upper limit is certain.
    EXPECT_LE(listener.calls.load(), 100);
}

} // namespace
