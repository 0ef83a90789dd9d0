#include "core/ThreadedTimer.h"

#include "core/ThreadTestSupport.h"

#include <gtest/gtest.h>

using namespace Tessik::System;
using TessikTest::CFunctionCommand;
using TessikTest::CSignal;

namespace {

// Timers are started and stopped on the invoker's thread, where their commands run.
void OnThread(CMessageLoop& thread, std::function<void()> call)
{
    ASSERT_TRUE(thread.Invoke(new CFunctionCommand(std::move(call)), true));
}

} // namespace

TEST(ThreadedTimerThreads, TicksOnItsOwnThreadRunOnTheInvokersThread)
{
    CMessageLoopThread target;
    CSignal ran;
    std::atomic<bool> onTarget{true};
    CFunctionCommand command([&] {
        if (!target.IsInvokerThread())
            onTarget = false;
        ran.Set();
    });
    {
        CThreadedTimer timer(&target, true);
        EXPECT_TRUE(timer.IsEnabled());
        OnThread(target, [&] { timer.StartTimer(10, &command); });
        ASSERT_TRUE(ran.WaitFor(3));

        struct CListener : Tessik::Core::INotify
        {
            std::atomic<int> count{0};
            void Notify() override { ++count; }
        } listener;
        timer.GetEnableChangedEvent().AddListener(&listener);
        timer.Enable(false);
        timer.Enable(false);
        // The timer stays registered while disabled and goes on once enabled again.
        const int before = ran.Count();
        timer.Enable(true);
        ASSERT_TRUE(ran.WaitFor(before + 2));
        EXPECT_EQ(listener.count, 2);
        timer.GetEnableChangedEvent().RemoveListener(&listener);
        // Destroyed while it ticks: the loop is joined first, posted runs do nothing afterwards.
    }
    ASSERT_TRUE(target.Invoke(new CFunctionCommand([] {}), true));
    EXPECT_TRUE(onTarget);
}

TEST(ThreadedTimerThreads, StoppedTimersNoLongerRun)
{
    CMessageLoopThread target;
    CThreadedTimer timer(&target, true);
    CSignal ran;
    std::atomic<bool> destroyed{false};
    auto* command = new CFunctionCommand([&] { ran.Set(); }, &destroyed);
    OnThread(target, [&] { timer.StartTimer(5, command); });
    ASSERT_TRUE(ran.WaitFor(2));
    int after = 0;
    OnThread(target, [&] {
        timer.StopTimer(command, true);
        after = ran.Count();
    });
    EXPECT_TRUE(destroyed);
    // Runs that were already posted find the timer gone.
    ASSERT_TRUE(target.Invoke(new CFunctionCommand([] {}), true));
    EXPECT_EQ(ran.Count(), after);
}
