/*
 * Runs real threads against the thread class, both kinds of event and the mutex-based invoker.
 * Events and counting signals fix the order of steps, so the checks do not depend on sleeping or
 * on scheduling luck. Values shared between threads are atomics, are handed over through a signal
 * or a join, or are protected by the invoker under test.
 */
#include "core/MutexThreadInvoker.h"
#include "core/Thread.h"
#include "core/WaitableEvent.h"

#include "core/ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace Tessik::System;
using TessikTest::CFunctionCommand;
using TessikTest::CSignal;

TEST(ThreadThreads, ACommandThreadRunsItsCommandAndIsJoinedByObjectOrId)
{
    CEvent release(false);
    std::atomic<unsigned> runningOn{0};
    std::atomic<bool> destroyed{false};
    {
        // The thread is already running when the constructor returns, which is why its id can be
        // checked at once. The command is kept until the thread object is destroyed rather than
        // deleted after a run, so that it can be started again.
        CCommandThread thread(new CFunctionCommand(
                                  [&] {
                                      runningOn = CThread::GetCurrentThreadId();
                                      release.Wait(-1);
                                  },
                                  &destroyed),
                              true, true);
        EXPECT_NE(thread.GetThreadId(), 0u);
        EXPECT_FALSE(thread.IsCurrentThread());
        // The command blocks on the release event until it is set below, so the thread cannot have
        // ended yet.
        EXPECT_NE(thread.Wait(0), 0); // still running
        release.Set();
        CThread::WaitForThreadEnd(thread.GetThreadId());
        // The object keeps its id after the thread has ended.
        EXPECT_EQ(runningOn, thread.GetThreadId());
        EXPECT_EQ(thread.Wait(-1), 0);
        // Started again: a new thread runs the same command.
        EXPECT_TRUE(thread.Start(-1.0f));
        EXPECT_EQ(thread.Wait(-1), 0);
    }
    EXPECT_TRUE(destroyed);
}

TEST(ThreadThreads, AThreadKnowsItIsCurrentFromItsFirstInstruction)
{
    struct CProbe
    {
        CThread* thread = nullptr;
        CSignal ready;
        std::atomic<bool> current{false};
    } probe;
    CEvent go(false);
    CThread thread(
        [](void* data) {
            auto* p = static_cast<CProbe*>(data);
            p->ready.WaitFor();
            p->current = p->thread->IsCurrentThread();
            return true;
        },
        &probe, false);
    // The probe needs the address of the thread object, so the thread is constructed unstarted and
    // gets going only after this pointer is set.
    probe.thread = &thread;
    probe.ready.Set();
    // The new thread may ask whether it is current before this call returns, so its id must be in
    // place by the time its function begins.
    ASSERT_TRUE(thread.Start(0.5f));
    EXPECT_EQ(thread.Wait(-1), 0);
    EXPECT_TRUE(probe.current);
}

TEST(ThreadThreads, ManualEventsReleaseEveryWaiterAutomaticOnesOne)
{
    CEvent manual(false);
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            if (manual.Wait(-1))
                ++released;
        });
    // The event stays set, so a waiter that reaches its wait only after this line is released as
    // well.
    manual.Set();
    for (auto& waiter : waiters)
        waiter.join();
    EXPECT_EQ(released, 3);

    CWaitableEvent automatic(false);
    CSignal done;
    std::atomic<int> woken{0};
    std::thread first([&] {
        automatic.Wait(-1);
        ++woken;
        done.Set();
    });
    std::thread second([&] {
        automatic.Wait(-1);
        ++woken;
        done.Set();
    });
    automatic.Set();
    // The second set has to wait for this. Two sets in a row could merge into one signal and leave
    // a thread waiting for good.
    ASSERT_TRUE(done.WaitFor(1));
    // The counter is raised before the signal is given, so the first wake-up is visible here,
    // while the other thread is still blocked.
    EXPECT_EQ(woken, 1);
    automatic.Set();
    ASSERT_TRUE(done.WaitFor(2));
    first.join();
    second.join();
    EXPECT_EQ(woken, 2);
}

TEST(ThreadThreads, TimedWaitsEndAtTheirDeadline)
{
    CEvent manual(false);
    CWaitableEvent automatic(false);
    // Nothing sets either event, so the wait can only end by running out of time.
    EXPECT_FALSE(manual.Wait(5));
    EXPECT_FALSE(automatic.Wait(5));
}

TEST(ThreadThreads, TheMutexInvokerRunsAtOnceAndExcludesOtherThreads)
{
    CMutexThreadInvoker invoker;
    EXPECT_TRUE(invoker.IsInvokerThread());
    bool ran = false, nested = false;
    std::atomic<bool> destroyed{false};
    // Re-entrant: a command may invoke again on the same thread.
    EXPECT_TRUE(invoker.InvokeAsync(new CFunctionCommand(
                                        [&] {
                                            ran = true;
                                            // The outer command still holds the mutex here, so a
                                            // lock that is not recursive would block on itself.
                                            invoker.Invoke(new CFunctionCommand([&] { nested = true; }), true);
                                        },
                                        &destroyed),
                                    true));
    // Despite its name, InvokeAsync has run and deleted the command before returning, as this
    // invoker keeps no queue.
    EXPECT_TRUE(ran);
    EXPECT_TRUE(nested);
    EXPECT_TRUE(destroyed);

    // These are plain integers because the invoker's mutex is their only protection. If two
    // commands overlapped, one could find inside at 2 and count it.
    int inside = 0, overlaps = 0, total = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                CFunctionCommand command([&] {
                    if (++inside != 1)
                        ++overlaps;
                    ++total;
                    --inside;
                });
                // The command is on the stack, which is fine because the call returns only after
                // it has run, and false keeps the invoker from deleting it.
                invoker.Invoke(&command, false);
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(overlaps, 0);
    // Four threads with 200 commands each give 800, and a lost update would leave the total lower.
    EXPECT_EQ(total, 800);
}
