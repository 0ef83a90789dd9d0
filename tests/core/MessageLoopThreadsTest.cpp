#include "core/MessageLoop.h"

#include "core/ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace Tessik::System;
using TessikTest::CFunctionCommand;
using TessikTest::CManualTime;
using TessikTest::CSignal;

namespace {

// Appends under a lock; read once the loop is idle or stopped.
class CTrace
{
public:
    void Add(std::string entry)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.push_back(std::move(entry));
    }
    std::vector<std::string> Get()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_entries;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_entries;
};

// Moves the manual clock on and waits until the loop sleeps again.
void AdvanceAndSettle(CManualTime& time, std::int64_t ticks)
{
    time.Advance(ticks);
    ASSERT_TRUE(time.WaitUntilIdle());
}

class CTimedLoop : public ::testing::Test
{
protected:
    // Run times of a timer command in manual milliseconds.
    std::vector<std::int64_t> RunTimes()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_runs;
    }
    CFunctionCommand* NewRecorder(std::int64_t busyMs = 0)
    {
        return new CFunctionCommand([this, busyMs] {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_runs.push_back(m_time.GetCount());
            }
            m_time.Advance(busyMs);
        });
    }
    void AdvanceAndSettle(std::int64_t ms) { ::AdvanceAndSettle(m_time, ms); }

    CManualTime m_time;
    CMessageLoop m_loop{&m_time, &m_time};
    std::mutex m_mutex;
    std::vector<std::int64_t> m_runs;
};

} // namespace

TEST(MessageLoopThreads, InvokeRunsOnTheLoopThreadOrAtOnceInsideIt)
{
    CMessageLoopThread loop;
    std::atomic<bool> onLoop{false}, destroyed{false};
    std::vector<std::string> order;
    ASSERT_TRUE(loop.Invoke(new CFunctionCommand(
                                [&] {
                                    onLoop = loop.IsInvokerThread();
                                    order.push_back("outer");
                                    // On the loop thread Invoke runs inside the call.
                                    loop.Invoke(new CFunctionCommand([&] { order.push_back("inner"); }), true);
                                    order.push_back("after");
                                },
                                &destroyed),
                            true));
    EXPECT_TRUE(onLoop);
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(loop.IsInvokerThread());
    EXPECT_EQ(order, (std::vector<std::string>{"outer", "inner", "after"}));
}

TEST(MessageLoopThreads, QueuedCommandsRunInOrderAndPostsFromTheLoopRunLater)
{
    CMessageLoop loop;
    CTrace trace;
    // Queued before Start: they run once the loop runs, in order.
    loop.InvokeAsync(new CFunctionCommand([&] {
                         trace.Add("a");
                         loop.InvokeAsync(new CFunctionCommand([&] { trace.Add("c"); }), true);
                         trace.Add("a-end");
                     }),
                     true);
    loop.InvokeAsync(new CFunctionCommand([&] { trace.Add("b"); }), true);
    ASSERT_TRUE(loop.Start(-1.0f));
    // A synchronous invocation returns after everything queued before it; the second one is queued
    // after "c" in any case.
    ASSERT_TRUE(loop.Invoke(new CFunctionCommand([] {}), true));
    ASSERT_TRUE(loop.Invoke(new CFunctionCommand([] {}), true));
    EXPECT_EQ(trace.Get(), (std::vector<std::string>{"a", "a-end", "b", "c"}));
}

TEST(MessageLoopThreads, InvokeFailsWhenTheLoopDoesNotRun)
{
    CMessageLoop loop;
    std::atomic<bool> ran{false}, destroyed{false};
    CFunctionCommand command([&] { ran = true; }, &destroyed);
    EXPECT_FALSE(loop.Invoke(&command, false));
    ASSERT_TRUE(loop.Start(-1.0f));
    loop.Stop();
    EXPECT_FALSE(loop.IsStarted());
    EXPECT_FALSE(loop.Invoke(&command, true)); // refused: stays with the caller
    EXPECT_FALSE(ran);
    EXPECT_FALSE(destroyed);
}

TEST(MessageLoopThreads, StopReleasesCallersWaitingInInvoke)
{
    CManualTime time;
    CMessageLoop loop(&time, &time);
    ASSERT_TRUE(loop.Start(-1.0f));
    CSignal blockerRuns, release;
    loop.InvokeAsync(new CFunctionCommand([&] {
                         blockerRuns.Set();
                         release.WaitFor();
                         loop.Stop(); // on the loop thread: returns at once
                     }),
                     true);
    ASSERT_TRUE(blockerRuns.WaitFor());
    const int wakes = time.Wakes();
    std::atomic<bool> ran{false};
    std::atomic<int> result{-1};
    CFunctionCommand command([&] { ran = true; });
    std::thread caller([&] { result = loop.Invoke(&command, true) ? 1 : 0; });
    ASSERT_TRUE(time.WaitForWakes(wakes + 1)); // the caller's record is queued
    release.Set();
    caller.join();
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(ran);
}

TEST(MessageLoopThreads, WhatIsQueuedWhileStoppedRunsAfterTheNextStart)
{
    CMessageLoop loop;
    ASSERT_TRUE(loop.Start(-1.0f));
    // Stopped from its own command: the loop ends after that command.
    ASSERT_TRUE(loop.Invoke(new CFunctionCommand([&] { loop.Stop(); }), true));
    CSignal ran;
    loop.InvokeAsync(new CFunctionCommand([&] { ran.Set(); }), true);
    ASSERT_TRUE(loop.Start(-1.0f));
    ASSERT_TRUE(ran.WaitFor());
    EXPECT_TRUE(loop.IsStarted());
}

TEST(MessageLoopThreads, DestructionReleasesPendingCommandsWithoutRunningThem)
{
    std::atomic<bool> ran{false}, destroyed{false};
    CFunctionCommand timer([&] { ran = true; });
    {
        CMessageLoop loop;
        loop.InvokeAsync(new CFunctionCommand([&] { ran = true; }, &destroyed), true);
        loop.StartTimer(10, &timer); // not owned by the loop
    }
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(ran);
}

TEST(MessageLoopThreads, ALoopDestroyedByItsOwnCommandEndsAfterItAndReleasesWaitingCallers)
{
    CManualTime time;
    auto* loop = new CMessageLoop(&time, &time);
    ASSERT_TRUE(loop->Start(-1.0f));
    CSignal blockerRuns, release, blockerGone;
    struct CBlocker : Tessik::Core::ICommand
    {
        std::function<void()> run;
        CSignal* gone;
        void Execute() override { run(); }
        ~CBlocker() override { gone->Set(); }
    };
    auto* blocker = new CBlocker;
    blocker->gone = &blockerGone;
    blocker->run = [&] {
        blockerRuns.Set();
        release.WaitFor();
        delete loop;
    };
    loop->InvokeAsync(blocker, true);
    ASSERT_TRUE(blockerRuns.WaitFor());
    const int wakes = time.Wakes();
    std::atomic<int> result{-1};
    CFunctionCommand waiting([] {});
    std::thread caller([&] { result = loop->Invoke(&waiting, false) ? 1 : 0; });
    ASSERT_TRUE(time.WaitForWakes(wakes + 1));
    release.Set();
    caller.join();
    EXPECT_EQ(result, 0);
    ASSERT_TRUE(blockerGone.WaitFor());
}

TEST_F(CTimedLoop, PeriodCountsFromTheStartOfEachRunAndLateRunsAreNotMadeUp)
{
    std::unique_ptr<CFunctionCommand> timer(NewRecorder(20));
    ASSERT_TRUE(m_loop.Start(-1.0f));
    m_loop.StartTimer(50, timer.get());
    ASSERT_TRUE(m_time.WaitUntilIdle());
    EXPECT_EQ(m_time.LastTimeout(), 50);
    AdvanceAndSettle(50);
    // The command took 20 ms: the next run is due 50 ms after this one started.
    EXPECT_EQ(m_time.LastTimeout(), 30);
    AdvanceAndSettle(30);
    // The loop was held up for 200 ms: one late run, then a full period later.
    AdvanceAndSettle(200 - 20);
    AdvanceAndSettle(50 - 20);
    EXPECT_EQ(RunTimes(), (std::vector<std::int64_t>{50, 100, 300, 350}));
    m_loop.StopTimer(timer.get(), false);
}

TEST(MessageLoopThreads, AWaitNeverEndsBeforeTheNextTimerIsDue)
{
    // Tenths of a millisecond: the command's 0.6 ms leave 49.4 ms of the period, which the wait rounds up.
    CManualTime time(10000);
    CMessageLoop loop(&time, &time);
    std::atomic<int> runs{0};
    CFunctionCommand timer([&] {
        ++runs;
        time.Advance(6);
    });
    ASSERT_TRUE(loop.Start(-1.0f));
    loop.StartTimer(50, &timer);
    ASSERT_TRUE(time.WaitUntilIdle());
    AdvanceAndSettle(time, 500);
    EXPECT_EQ(time.LastTimeout(), 50);
    // 0.4 ms before the next run the loop still sleeps instead of polling.
    AdvanceAndSettle(time, 490);
    EXPECT_EQ(runs, 1);
    AdvanceAndSettle(time, 10);
    EXPECT_EQ(runs, 2);
    loop.StopTimer(&timer, false);
    loop.Stop();
}

TEST(MessageLoopThreads, TimersDueWithinAMillisecondOfOneAnotherRunInOneWake)
{
    // Tenths of a millisecond. The second timer is 0.5 ms behind the first, the third 2 ms.
    CManualTime time(10000);
    CMessageLoop loop(&time, &time);
    std::mutex mutex;
    std::vector<std::string> runs;
    auto recorder = [&](const char* name) {
        return std::make_unique<CFunctionCommand>([&, name] {
            std::lock_guard<std::mutex> lock(mutex);
            runs.push_back(name + std::string("@") + std::to_string(time.GetCount()));
        });
    };
    auto first = recorder("a"), second = recorder("b"), third = recorder("c");
    ASSERT_TRUE(loop.Start(-1.0f));
    loop.StartTimer(50, first.get());
    time.Advance(5);
    loop.StartTimer(50, second.get());
    time.Advance(15);
    loop.StartTimer(50, third.get());
    ASSERT_TRUE(time.WaitUntilIdle());
    AdvanceAndSettle(time, 480);
    // The second ran early with the first; the third, 2 ms away, has a wake of its own.
    EXPECT_EQ(time.LastTimeout(), 2);
    AdvanceAndSettle(time, 20);
    EXPECT_EQ(time.LastTimeout(), 48);
    // The pair stays together: the next wake runs both, and the loop then waits for the third.
    AdvanceAndSettle(time, 480);
    EXPECT_EQ(time.LastTimeout(), 2);
    {
        // Timers due in one pass run in the order the scan finds them.
        std::lock_guard<std::mutex> lock(mutex);
        std::sort(runs.begin(), runs.begin() + 2);
        std::sort(runs.end() - 2, runs.end());
        EXPECT_EQ(runs, (std::vector<std::string>{"a@500", "b@500", "c@520", "a@1000", "b@1000"}));
    }
    for (auto* timer : {first.get(), second.get(), third.get()})
        loop.StopTimer(timer, false);
    loop.Stop();
}

TEST(MessageLoopThreads, ATimerOfAShortPeriodIsNotRunEarlyByMoreThanATenthOfIt)
{
    // Tenths of a millisecond: a 2 ms timer 1 ms behind a 50 ms timer keeps its own wake.
    CManualTime time(10000);
    CMessageLoop loop(&time, &time);
    std::atomic<int> longRuns{0}, shortRuns{0};
    CFunctionCommand longTimer([&] { ++longRuns; });
    CFunctionCommand shortTimer([&] { ++shortRuns; });
    ASSERT_TRUE(loop.Start(-1.0f));
    loop.StartTimer(50, &longTimer);
    time.Advance(490);
    loop.StartTimer(2, &shortTimer);
    ASSERT_TRUE(time.WaitUntilIdle());
    AdvanceAndSettle(time, 10);
    EXPECT_EQ(longRuns, 1);
    EXPECT_EQ(shortRuns, 0);
    EXPECT_EQ(time.LastTimeout(), 1);
    AdvanceAndSettle(time, 10);
    EXPECT_EQ(shortRuns, 1);
    loop.StopTimer(&longTimer, false);
    loop.StopTimer(&shortTimer, false);
    loop.Stop();
}

TEST(MessageLoopThreads, BetweenTwoRunsOfATimerTheLoopThreadSleepsOnce)
{
    // Voluntary context switches of the loop thread, read by the timer's own command: the loop's own wake
    // source sleeps once until the timer is due, and its look for new work after that wait is no sleep.
    CMessageLoop loop;
    constexpr int kRuns = 12;
    std::vector<long> switches;
    CSignal done;
    CFunctionCommand timer([&] {
        rusage usage{};
        getrusage(RUSAGE_THREAD, &usage);
        if (int(switches.size()) < kRuns) {
            switches.push_back(usage.ru_nvcsw);
            if (int(switches.size()) == kRuns)
                done.Set();
        }
    });
    ASSERT_TRUE(loop.Start(-1.0f));
    loop.StartTimer(4, &timer);
    ASSERT_TRUE(done.WaitFor());
    loop.StopTimer(&timer, false);
    loop.Stop();
    // A stray switch (a page fault, a preemption that blocks) is allowed for; a second sleep per run is not.
    EXPECT_LE(switches.back() - switches.front(), (kRuns - 1) + 2);
}

TEST_F(CTimedLoop, RestartingATimerChangesItsPeriodFromNow)
{
    std::unique_ptr<CFunctionCommand> timer(NewRecorder());
    ASSERT_TRUE(m_loop.Start(-1.0f));
    m_loop.StartTimer(30, timer.get());
    ASSERT_TRUE(m_time.WaitUntilIdle());
    AdvanceAndSettle(20);
    m_loop.StartTimer(100, timer.get());
    ASSERT_TRUE(m_time.WaitUntilIdle());
    EXPECT_EQ(m_time.LastTimeout(), 100);
    AdvanceAndSettle(99);
    EXPECT_TRUE(RunTimes().empty());
    AdvanceAndSettle(1);
    EXPECT_EQ(RunTimes(), (std::vector<std::int64_t>{120}));
    // One entry only: stopping it leaves no timer, and the loop sleeps without limit.
    m_loop.StopTimer(timer.get(), false);
    ASSERT_TRUE(m_loop.Invoke(new CFunctionCommand([] {}), true));
    ASSERT_TRUE(m_time.WaitUntilIdle());
    EXPECT_EQ(m_time.LastTimeout(), -1);
}

TEST_F(CTimedLoop, ATimerRestartedByItsOwnCommandCountsFromThatRun)
{
    CFunctionCommand* self = nullptr;
    std::unique_ptr<CFunctionCommand> timer(new CFunctionCommand([&] {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_runs.push_back(m_time.GetCount());
        }
        m_loop.StartTimer(30, self);
    }));
    self = timer.get();
    ASSERT_TRUE(m_loop.Start(-1.0f));
    m_loop.StartTimer(10, self);
    ASSERT_TRUE(m_time.WaitUntilIdle());
    AdvanceAndSettle(10);
    EXPECT_EQ(m_time.LastTimeout(), 30);
    AdvanceAndSettle(30);
    AdvanceAndSettle(30);
    EXPECT_EQ(RunTimes(), (std::vector<std::int64_t>{10, 40, 70}));
    m_loop.StopTimer(self, false);
}

TEST_F(CTimedLoop, PeriodsOfZeroOrLessAreClampedInsteadOfSpinning)
{
    std::unique_ptr<CFunctionCommand> timer(NewRecorder());
    ASSERT_TRUE(m_loop.Start(-1.0f));
    m_loop.StartTimer(-5, timer.get());
    ASSERT_TRUE(m_time.WaitUntilIdle());
    EXPECT_EQ(m_time.LastTimeout(), CMessageLoop::kMinimumTimerPeriodMs);
    AdvanceAndSettle(1);
    AdvanceAndSettle(1);
    EXPECT_EQ(RunTimes(), (std::vector<std::int64_t>{1, 2}));
    m_loop.StopTimer(timer.get(), false);
}

TEST_F(CTimedLoop, ATimerStoppedAndDeletedByItsOwnCommandGoesAfterTheRun)
{
    std::atomic<bool> destroyed{false};
    std::atomic<int> runs{0};
    bool destroyedDuringRun = true;
    CFunctionCommand* self = nullptr;
    self = new CFunctionCommand(
        [&] {
            ++runs;
            m_loop.StopTimer(self, true);
            destroyedDuringRun = destroyed;
        },
        &destroyed);
    ASSERT_TRUE(m_loop.Start(-1.0f));
    m_loop.StartTimer(10, self);
    ASSERT_TRUE(m_time.WaitUntilIdle());
    AdvanceAndSettle(10);
    AdvanceAndSettle(10);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(destroyedDuringRun);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(m_time.LastTimeout(), -1);
}

TEST_F(CTimedLoop, StopTimerFromAnotherThreadWaitsForTheRunningCommand)
{
    CSignal running, release;
    std::atomic<bool> returned{false}, destroyed{false};
    bool returnedBeforeDeletion = false;
    std::unique_ptr<CFunctionCommand> other(NewRecorder());
    auto* timer = new CFunctionCommand(
        [&] {
            running.Set();
            release.WaitFor();
            // Takes the timer lock while the other thread's StopTimer is under way.
            m_loop.StartTimer(500, other.get());
            returned = true;
        },
        &destroyed);
    ASSERT_TRUE(m_loop.Start(-1.0f));
    m_loop.StartTimer(10, timer);
    ASSERT_TRUE(m_time.WaitUntilIdle());
    m_time.Advance(10);
    ASSERT_TRUE(running.WaitFor());
    std::thread stopper([&] {
        m_loop.StopTimer(timer, true);
        returnedBeforeDeletion = returned;
    });
    release.Set();
    stopper.join();
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(returnedBeforeDeletion);
    m_loop.StopTimer(other.get(), false);
}

TEST_F(CTimedLoop, ADormantTimerSleepsWithoutLimitAndRunsOnceForTheRaisesBeforeEachRun)
{
    CTimerTrigger trigger;
    int runs = 0;
    CFunctionCommand timer([&] {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_runs.push_back(m_time.GetCount());
        }
        // A raise during the run asks for one more.
        if (++runs == 2)
            trigger.Raise();
    });
    ASSERT_TRUE(m_loop.Start(-1.0f));
    m_loop.StartTimer(50, &timer);
    m_loop.SetTimerTrigger(&timer, &trigger);
    m_loop.DelayTimer(&timer, -1);
    ASSERT_TRUE(m_time.WaitUntilIdle());
    EXPECT_EQ(m_time.LastTimeout(), -1);
    AdvanceAndSettle(500);
    EXPECT_TRUE(RunTimes().empty());
    // Raised twice on another thread, as the audio thread raises it, while the loop is busy.
    CSignal busy, release;
    m_loop.InvokeAsync(new CFunctionCommand([&] {
                           busy.Set();
                           release.WaitFor();
                       }),
                       true);
    ASSERT_TRUE(busy.WaitFor());
    std::thread raiser([&] {
        trigger.Raise();
        trigger.Execute();
    });
    raiser.join();
    release.Set();
    ASSERT_TRUE(m_time.WaitUntilIdle());
    EXPECT_EQ(RunTimes(), (std::vector<std::int64_t>{500}));
    EXPECT_EQ(m_time.LastTimeout(), -1);
    AdvanceAndSettle(10);
    trigger.Raise();
    ASSERT_TRUE(m_time.WaitUntilIdle());
    EXPECT_EQ(RunTimes(), (std::vector<std::int64_t>{500, 510, 510}));
    // A delay wakes it from dormancy; after that run the period returns.
    m_loop.DelayTimer(&timer, 20);
    ASSERT_TRUE(m_time.WaitUntilIdle());
    EXPECT_EQ(m_time.LastTimeout(), 20);
    AdvanceAndSettle(20);
    AdvanceAndSettle(50);
    EXPECT_EQ(RunTimes(), (std::vector<std::int64_t>{500, 510, 510, 530, 580}));
    // A stopped timer lets go of its trigger: a raise wakes nothing.
    m_loop.StopTimer(&timer, false);
    ASSERT_TRUE(m_loop.Invoke(new CFunctionCommand([] {}), true));
    ASSERT_TRUE(m_time.WaitUntilIdle());
    const int wakes = m_time.Wakes();
    trigger.Raise();
    EXPECT_EQ(m_time.Wakes(), wakes);
}

TEST_F(CTimedLoop, ADelaySetByTheTimersOwnCommandReplacesOnePeriod)
{
    CFunctionCommand* self = nullptr;
    int runs = 0;
    std::unique_ptr<CFunctionCommand> timer(new CFunctionCommand([&] {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_runs.push_back(m_time.GetCount());
        }
        m_time.Advance(5);
        if (++runs == 1)
            m_loop.DelayTimer(self, 200);
    }));
    self = timer.get();
    ASSERT_TRUE(m_loop.Start(-1.0f));
    m_loop.StartTimer(50, timer.get());
    ASSERT_TRUE(m_time.WaitUntilIdle());
    AdvanceAndSettle(50);
    // Counted from the call, at the end of the 5 ms run.
    EXPECT_EQ(m_time.LastTimeout(), 200);
    AdvanceAndSettle(200);
    EXPECT_EQ(m_time.LastTimeout(), 45);
    AdvanceAndSettle(45);
    EXPECT_EQ(RunTimes(), (std::vector<std::int64_t>{50, 255, 305}));
    m_loop.StopTimer(timer.get(), false);
}
