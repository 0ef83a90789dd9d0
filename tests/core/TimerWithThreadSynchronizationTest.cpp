#include "core/TimerWithThreadSynchronization.h"

#include "core/ThreadTestSupport.h"

#include <gtest/gtest.h>

using namespace Tessik::System;
using TessikTest::CFunctionCommand;
using TessikTest::CQueueInvoker;
using TessikTest::CRecordingTimerProvider;

TEST(TimerWithThreadSynchronization, DropsTicksWhileARunWaitsUpToSixteenInARow)
{
    CRecordingTimerProvider ticks;
    CQueueInvoker invoker;
    CTimerWithThreadSynchronization timer(&ticks, &invoker);
    int runs = 0;
    CFunctionCommand command([&] { ++runs; });
    timer.StartTimer(20, &command);
    ASSERT_EQ(ticks.timers.size(), 1u);
    EXPECT_EQ(ticks.timers[0].first, 20);
    // The invoker's thread is blocked: one run posted, 16 ticks skipped, the 17th posts again.
    ticks.TickAll();
    EXPECT_EQ(invoker.PostedCount(), 1);
    for (int i = 0; i < CTimerWithThreadSynchronization::kMaxSkippedTicks; ++i)
        ticks.TickAll();
    EXPECT_EQ(invoker.PostedCount(), 1);
    ticks.TickAll();
    EXPECT_EQ(invoker.PostedCount(), 2);
    invoker.RunAll();
    EXPECT_EQ(runs, 2);
    // Caught up: the next tick posts at once.
    ticks.TickAll();
    EXPECT_EQ(invoker.PostedCount(), 1);
    invoker.RunAll();
    EXPECT_EQ(runs, 3);
    // Starting again restarts the same underlying timer.
    timer.StartTimer(40, &command);
    ASSERT_EQ(ticks.timers.size(), 1u);
    EXPECT_EQ(ticks.timers[0].first, 40);
    timer.StopTimer(&command, false);
}

TEST(TimerWithThreadSynchronization, RunsPostedBeforeAStopOrTheDestructionDoNothing)
{
    CRecordingTimerProvider ticks;
    CQueueInvoker invoker;
    int runs = 0;
    CFunctionCommand command([&] { ++runs; });
    std::atomic<bool> destroyed{false};
    CFunctionCommand second([] {}, &destroyed);
    {
        CTimerWithThreadSynchronization timer(&ticks, &invoker);
        timer.StartTimer(10, &command);
        ticks.TickAll();
        timer.StopTimer(&command, false);
        EXPECT_TRUE(ticks.timers.empty()); // the adapter is gone from the provider
        invoker.RunAll();
        EXPECT_EQ(runs, 0);

        timer.StartTimer(10, &command);
        timer.StartTimer(10, &second);
        ticks.TickAll();
    }
    // The destructor took every adapter off the provider; the posted run finds the timer gone.
    EXPECT_TRUE(ticks.timers.empty());
    invoker.RunAll();
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(destroyed); // user commands are not owned
}
