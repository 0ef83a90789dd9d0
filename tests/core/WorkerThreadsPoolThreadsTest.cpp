#include "core/WorkerThreadsPool.h"

#include "core/ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace Tessik::System;
using TessikTest::CFunctionCommand;
using TessikTest::CSignal;

TEST(WorkerThreadsPoolThreads, OneThreadPerTaskUpToTheMaximum)
{
    CWorkerThreadsPool pool(3, -1.0f);
    CFunctionCommand idle([] {});
    EXPECT_EQ(pool.CreateTask(nullptr, true), nullptr);
    EXPECT_EQ(pool.GetThreadsCount(), 0);
    std::vector<std::unique_ptr<IPoolWorkerTask>> tasks;
    const int expected[] = {1, 2, 3, 3, 3};
    for (int threads : expected) {
        tasks.emplace_back(pool.CreateTask(&idle, false));
        EXPECT_EQ(pool.GetThreadsCount(), threads);
    }
    // The last task gone stops every thread; a new one starts a thread again.
    tasks.clear();
    EXPECT_EQ(pool.GetThreadsCount(), 0);
    std::unique_ptr<IPoolWorkerTask> again(pool.CreateTask(&idle, false));
    EXPECT_EQ(pool.GetThreadsCount(), 1);
    pool.Synchronize();
}

TEST(WorkerThreadsPoolThreads, RunsOfOneTaskNeverOverlapAndATriggerDuringARunRunsItOnceMore)
{
    CWorkerThreadsPool pool(2, -1.0f);
    std::atomic<int> inside{0}, overlaps{0}, runs{0};
    CSignal started, release, finished;
    CFunctionCommand work([&] {
        if (++inside != 1)
            ++overlaps;
        if (++runs == 1) {
            started.Set();
            release.WaitFor();
        }
        --inside;
        finished.Set();
    });
    CFunctionCommand idle([] {});
    std::unique_ptr<IPoolWorkerTask> task(pool.CreateTask(&work, false));
    std::unique_ptr<IPoolWorkerTask> other(pool.CreateTask(&idle, false));
    ASSERT_EQ(pool.GetThreadsCount(), 2);
    task->Trigger();
    ASSERT_TRUE(started.WaitFor());
    // The thread that runs it runs it once more after the run.
    task->Trigger();
    release.Set();
    ASSERT_TRUE(finished.WaitFor(2));
    task.reset(); // waits for a run in progress
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(overlaps, 0);
}

TEST(WorkerThreadsPoolThreads, OneThreadAlternatesBetweenPendingTasks)
{
    CWorkerThreadsPool pool(1, 0.5f);
    std::mutex mutex;
    std::string order;
    CSignal firstRuns, release, done;
    bool first = true;
    CFunctionCommand a([&] {
        bool wait;
        {
            std::lock_guard<std::mutex> lock(mutex);
            order += "A";
            wait = first;
            first = false;
        }
        if (wait) {
            firstRuns.Set();
            release.WaitFor();
        }
        done.Set();
    });
    CFunctionCommand b([&] {
        {
            std::lock_guard<std::mutex> lock(mutex);
            order += "B";
        }
        done.Set();
    });
    std::unique_ptr<IPoolWorkerTask> taskA(pool.CreateTask(&a, false));
    std::unique_ptr<IPoolWorkerTask> taskB(pool.CreateTask(&b, false));
    taskA->Trigger();
    ASSERT_TRUE(firstRuns.WaitFor());
    taskB->Trigger();
    // Triggering a pending task again does nothing more.
    taskA->Trigger();
    taskA->Trigger();
    release.Set();
    ASSERT_TRUE(done.WaitFor(3));
    // Runs nothing further: wait for one more run of B to be sure no extra A was queued before it.
    taskB->Trigger();
    ASSERT_TRUE(done.WaitFor(4));
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(order, "ABAB");
}

TEST(WorkerThreadsPoolThreads, RunIfPendingRunsOnTheCallerAndWaitableTasksReportRuns)
{
    // No threads at all: only the caller runs the task.
    CWorkerThreadsPool pool(0, -1.0f);
    std::atomic<unsigned> ranOn{0};
    std::atomic<bool> destroyed{false};
    std::unique_ptr<IPoolWorkerTask> task(
        pool.CreateTask(new CFunctionCommand([&] { ranOn = CThread::GetCurrentThreadId(); }, &destroyed), true));
    EXPECT_EQ(pool.GetThreadsCount(), 0);
    EXPECT_FALSE(task->RunIfPending());
    task->Trigger();
    EXPECT_TRUE(task->RunIfPending());
    EXPECT_EQ(ranOn, CThread::GetCurrentThreadId());
    EXPECT_FALSE(task->RunIfPending());
    task.reset();
    EXPECT_TRUE(destroyed);

    CWorkerThreadsPool threaded(1, -1.0f);
    std::atomic<int> runs{0};
    CFunctionCommand count([&] { ++runs; });
    std::unique_ptr<IWaitablePoolWorkerTask> waitable(threaded.CreateWaitableTask(&count, false));
    for (int i = 1; i <= 3; ++i) {
        waitable->Trigger();
        waitable->Wait();
        EXPECT_EQ(runs, i);
    }
}

TEST(WorkerThreadsPoolThreads, TheProcessPoolsAreSizedByTheProcessors)
{
    const int processors = CThread::GetProcessorsCount();
    EXPECT_EQ(CWorkerThreadsPool::GetSharedPool().GetMaxThreads(), processors);
    EXPECT_EQ(CWorkerThreadsPool::GetRealTimePool().GetMaxThreads(), processors - 1);
    EXPECT_EQ(&CWorkerThreadsPool::GetSharedPool(), &CWorkerThreadsPool::GetSharedPool());
    CWorkerThreadsPool::GetRealTimePool().Synchronize();
    EXPECT_EQ(CWorkerThreadsPool::GetRealTimePool().GetThreadsCount(), 0);
}

TEST(WorkerThreadsPoolThreads, ATaskTriggeredWhileAnotherRunsRunsBesideItOnAFreeThread)
{
    CWorkerThreadsPool pool(2, 0.5f);
    CSignal bRan;
    bool aSawB = false;
    CFunctionCommand b([&] { bRan.Set(); });
    std::unique_ptr<IPoolWorkerTask> taskB(pool.CreateTask(&b, false));
    CFunctionCommand a([&] {
        // The only thread that could run B would be this one, after A returns.
        taskB->Trigger();
        aSawB = bRan.WaitFor();
    });
    std::unique_ptr<IPoolWorkerTask> taskA(pool.CreateTask(&a, false));
    taskA->Trigger();
    ASSERT_TRUE(pool.WaitUntilIdle(20000));
    EXPECT_TRUE(aSawB);
}

TEST(WorkerThreadsPoolThreads, TasksTriggeredTogetherAllRunAndNoTriggerIsLostAcrossRestarts)
{
    CWorkerThreadsPool pool(2, 0.5f);
    std::minstd_rand random(5);
    std::atomic<int> sink{0};
    for (int round = 0; round < 3; ++round) {
        std::atomic<int> runsA{0};
        std::atomic<int> runsB{0};
        CFunctionCommand a([&] { runsA.fetch_add(1); });
        CFunctionCommand b([&] { runsB.fetch_add(1); });
        std::unique_ptr<IPoolWorkerTask> taskA(pool.CreateTask(&a, false));
        std::unique_ptr<IPoolWorkerTask> taskB(pool.CreateTask(&b, false));
        // Triggers at uneven short gaps land while a thread goes to sleep, too: a trigger lost there
        // leaves its run outstanding for good.
        for (int frame = 0; frame < 20000; ++frame) {
            taskA->Trigger();
            taskB->Trigger();
            const int gap = int(random() % 3000);
            for (int spin = 0; spin < gap; ++spin)
                sink.store(spin, std::memory_order_relaxed);
        }
        ASSERT_TRUE(pool.WaitUntilIdle(20000)) << "round " << round;
        const int a0 = runsA.load();
        const int b0 = runsB.load();
        EXPECT_GT(a0, 0);
        EXPECT_GT(b0, 0);
        // A trigger after the pool went idle runs once more.
        taskA->Trigger();
        taskB->Trigger();
        ASSERT_TRUE(pool.WaitUntilIdle(20000));
        EXPECT_EQ(runsA.load(), a0 + 1);
        EXPECT_EQ(runsB.load(), b0 + 1);
        // The last task gone stops the threads; the next round starts them again.
    }
}

// The pool's wakes and sleeping threads, which a test waits on (bounded) in place of letting time pass.
class CPoolEvents final : public IWorkerThreadsPoolObserver
{
public:
    void OnWakesReleased(int count) override
    {
        Change([&] { m_wakes += count; });
    }
    void OnThreadSleeps() override
    {
        Change([&] { ++m_sleeping; });
    }
    void OnThreadWakes() override
    {
        Change([&] { --m_sleeping; });
    }
    bool WaitUntilAsleep(int threads)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, TessikTest::kWaitBound, [&] { return m_sleeping == threads; });
    }
    int Wakes()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_wakes;
    }

private:
    template <class F>
    void Change(F change)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        change();
        m_changed.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_wakes = 0;
    int m_sleeping = 0;
};

TEST(WorkerThreadsPoolThreads, ATriggerDuringARunWakesNoThreadAndTheRunningThreadRunsItAgain)
{
    CPoolEvents events;
    CWorkerThreadsPool pool(2, 0.5f);
    pool.SetObserver(&events);
    std::mutex mutex;
    std::vector<std::thread::id> ranOn;
    CSignal started, release, otherRan;
    CFunctionCommand work([&] {
        bool first;
        {
            std::lock_guard<std::mutex> lock(mutex);
            ranOn.push_back(std::this_thread::get_id());
            first = ranOn.size() == 1;
        }
        if (first) {
            started.Set();
            release.WaitFor();
        }
    });
    CFunctionCommand other([&] { otherRan.Set(); });
    std::unique_ptr<IPoolWorkerTask> task(pool.CreateTask(&work, false));
    std::unique_ptr<IPoolWorkerTask> otherTask(pool.CreateTask(&other, false));
    ASSERT_EQ(pool.GetThreadsCount(), 2);
    ASSERT_TRUE(events.WaitUntilAsleep(2));
    task->Trigger();
    ASSERT_TRUE(started.WaitFor());
    EXPECT_EQ(events.Wakes(), 1);
    task->Trigger();
    task->Trigger();
    EXPECT_EQ(events.Wakes(), 1);
    // The thread woken for another task leaves the pending run to the running thread.
    otherTask->Trigger();
    ASSERT_TRUE(otherRan.WaitFor());
    EXPECT_EQ(events.Wakes(), 2);
    // Asleep again before the first run ends, so that only the running thread can take the pending run.
    ASSERT_TRUE(events.WaitUntilAsleep(1));
    release.Set();
    ASSERT_TRUE(pool.WaitUntilIdle(20000));
    std::lock_guard<std::mutex> lock(mutex);
    ASSERT_EQ(ranOn.size(), 2u);
    EXPECT_EQ(ranOn[0], ranOn[1]);
}

// A task of no pool, triggered between two of the pool's: it notes the wakes the pool has released so far.
class CWakesAtTrigger final : public IPoolWorkerTask
{
public:
    explicit CWakesAtTrigger(CPoolEvents& events) : m_events(events) {}
    void Trigger() override
    {
        ++triggers;
        wakesSeen = m_events.Wakes();
    }
    bool RunIfPending() override { return false; }
    int triggers = 0;
    int wakesSeen = -1;

private:
    CPoolEvents& m_events;
};

TEST(WorkerThreadsPoolThreads, TasksTriggeredAsOneRunOnTheOneThreadTheyWake)
{
    CPoolEvents events;
    CWorkerThreadsPool pool(2, 0.5f);
    pool.SetObserver(&events);
    std::thread::id ranA, ranB;
    CFunctionCommand a([&] { ranA = std::this_thread::get_id(); });
    CFunctionCommand b([&] { ranB = std::this_thread::get_id(); });
    std::unique_ptr<IPoolWorkerTask> taskA(pool.CreateTask(&a, false));
    std::unique_ptr<IPoolWorkerTask> taskB(pool.CreateTask(&b, false));
    CWakesAtTrigger between(events);
    // A task of another pool is woken by its own pool.
    CWorkerThreadsPool otherPool(1, 0.5f);
    std::atomic<int> otherRuns{0};
    CFunctionCommand other([&] { ++otherRuns; });
    std::unique_ptr<IPoolWorkerTask> otherTask(otherPool.CreateTask(&other, false));
    ASSERT_EQ(pool.GetThreadsCount(), 2);
    IPoolWorkerTask* tasks[] = {taskA.get(), nullptr, &between, otherTask.get(), taskB.get()};
    constexpr int kRounds = 20;
    for (int round = 0; round < kRounds; ++round) {
        // The threads settle asleep first: one still taking its last look from the round before would take
        // A while the wake goes to the other.
        ASSERT_TRUE(events.WaitUntilAsleep(2)) << "round " << round;
        const int wakes = events.Wakes();
        pool.TriggerTogether(tasks, 5);
        ASSERT_TRUE(pool.WaitUntilIdle(20000));
        ASSERT_TRUE(otherPool.WaitUntilIdle(20000));
        // One wake, once every task is pending: a wake for A alone would let a second thread take B.
        ASSERT_EQ(between.wakesSeen, wakes) << "round " << round;
        ASSERT_EQ(events.Wakes(), wakes + 1) << "round " << round;
        ASSERT_EQ(ranA, ranB) << "round " << round;
        ASSERT_EQ(otherRuns.load(), round + 1);
    }
    // A task of another kind is triggered on its own.
    EXPECT_EQ(between.triggers, kRounds);
}

TEST(WorkerThreadsPoolThreads, ABatchedRunWaitsForTheAwakeThreadUntilATriggerAsksForAWake)
{
    CPoolEvents events;
    CWorkerThreadsPool pool(2, 0.5f);
    pool.SetObserver(&events);
    std::mutex mutex;
    std::thread::id busyOn, batchedOn;
    CSignal started, release, batchedRan;
    int busyRuns = 0;
    CFunctionCommand busy([&] {
        int run;
        {
            std::lock_guard<std::mutex> lock(mutex);
            busyOn = std::this_thread::get_id();
            run = ++busyRuns;
        }
        started.Set();
        release.WaitFor(run);
    });
    CFunctionCommand batched([&] {
        {
            std::lock_guard<std::mutex> lock(mutex);
            batchedOn = std::this_thread::get_id();
        }
        batchedRan.Set();
    });
    std::unique_ptr<IPoolWorkerTask> busyTask(pool.CreateTask(&busy, false));
    std::unique_ptr<IPoolWorkerTask> batchedTask(pool.CreateTask(&batched, false));
    ASSERT_TRUE(events.WaitUntilAsleep(2));

    // Nobody awake: a batched trigger wakes a thread.
    batchedTask->TriggerBatched(0);
    ASSERT_TRUE(batchedRan.WaitFor(1));
    ASSERT_TRUE(pool.WaitUntilIdle(20000));
    EXPECT_EQ(events.Wakes(), 1);

    // While a thread runs another task, batched runs wake nobody, alone or together, and that thread runs
    // them after its run.
    ASSERT_TRUE(events.WaitUntilAsleep(2));
    busyTask->Trigger();
    ASSERT_TRUE(started.WaitFor());
    EXPECT_EQ(events.Wakes(), 2);
    batchedTask->TriggerBatched(0);
    batchedTask->TriggerBatched(0);
    IPoolWorkerTask* together[] = {batchedTask.get()};
    pool.TriggerTogether(together, 1, true);
    EXPECT_EQ(events.Wakes(), 2);
    release.Set();
    ASSERT_TRUE(pool.WaitUntilIdle(20000));
    EXPECT_EQ(batchedRan.Count(), 2);
    {
        std::lock_guard<std::mutex> lock(mutex);
        EXPECT_EQ(batchedOn, busyOn);
    }

    // A Trigger of a batched run still waiting wakes a free thread, which runs it beside the busy one.
    ASSERT_TRUE(events.WaitUntilAsleep(2));
    busyTask->Trigger();
    ASSERT_TRUE(started.WaitFor(2));
    batchedTask->TriggerBatched(0);
    EXPECT_EQ(events.Wakes(), 3);
    batchedTask->Trigger();
    ASSERT_TRUE(batchedRan.WaitFor(3));
    EXPECT_EQ(events.Wakes(), 4);
    release.Set();
    ASSERT_TRUE(pool.WaitUntilIdle(20000));
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_NE(batchedOn, busyOn);
}

TEST(WorkerThreadsPoolThreads, AWakeGoesToTheThreadThatWentToSleepLast)
{
    CPoolEvents events;
    CWorkerThreadsPool pool(3, 0.5f);
    pool.SetObserver(&events);
    std::vector<std::thread::id> ranOn;
    CFunctionCommand work([&] { ranOn.push_back(std::this_thread::get_id()); });
    std::unique_ptr<IPoolWorkerTask> task(pool.CreateTask(&work, false));
    CFunctionCommand idle([] {});
    std::unique_ptr<IPoolWorkerTask> second(pool.CreateTask(&idle, false));
    std::unique_ptr<IPoolWorkerTask> third(pool.CreateTask(&idle, false));
    ASSERT_EQ(pool.GetThreadsCount(), 3);
    // The thread that ran the last run sleeps last, so every run after the first lands on it: the longest
    // sleeper would take turns with the others.
    for (int round = 0; round < 12; ++round) {
        ASSERT_TRUE(events.WaitUntilAsleep(3)) << "round " << round;
        task->Trigger();
        ASSERT_TRUE(pool.WaitUntilIdle(20000));
    }
    ASSERT_EQ(ranOn.size(), 12u);
    for (std::size_t i = 1; i < ranOn.size(); ++i)
        EXPECT_EQ(ranOn[i], ranOn[0]) << "run " << i;
}
