/*
 * Covers the parts of threads and events that need no second thread: the mapping of priorities to
 * platform levels, a thread object that was never started, and waits that return at once.
 */
#include "core/Thread.h"
#include "core/WaitableEvent.h"
#include "platform/kernel/Thread.h"

#include <gtest/gtest.h>

using namespace Tessik::System;
namespace Platform = Tessik::Platform;

TEST(ThreadPriority, PrioritiesMapToSevenPlatformLevels)
{
    // Only the top value is time-critical, as 0.99 already falls one level lower. Values outside 0
    // to 1 take the nearest end, so 7.0 counts as 1.0 and -0.5 as 0.0.
    const struct
    {
        float priority;
        int level;
    } cases[] = {{1.0f, Platform::kPriorityTimeCritical}, {0.99f, Platform::kPriorityHighest},
                 {0.7f, Platform::kPriorityAboveNormal},  {0.5f, Platform::kPriorityNormal},
                 {0.4f, Platform::kPriorityBelowNormal},  {0.2f, Platform::kPriorityLowest},
                 {0.0f, Platform::kPriorityIdle},         {7.0f, Platform::kPriorityTimeCritical},
                 {-0.5f, Platform::kPriorityIdle}};
    for (const auto& c : cases)
        EXPECT_EQ(Platform::MapThreadPriority(c.priority), c.level) << c.priority;
}

TEST(Thread, IsNotCurrentBeforeItsFirstStart)
{
    CThread thread([](void*) { return true; }, nullptr, false);
    EXPECT_EQ(thread.GetThreadId(), 0u);
    // The id is still 0 here, and that must not be taken for the calling thread.
    EXPECT_FALSE(thread.IsCurrentThread());
    EXPECT_EQ(thread.Wait(0), 0); // nothing to wait for
    EXPECT_TRUE(CThread::IsSameThread(3, 3));
    EXPECT_GE(CThread::GetProcessorsCount(), 1);
}

TEST(WaitableEvents, ZeroTimeOutsOnlyPoll)
{
    CEvent manual(false);
    EXPECT_FALSE(manual.Wait(0));
    manual.Set();
    EXPECT_TRUE(manual.Wait(0));
    EXPECT_TRUE(manual.Wait(0)); // stays signalled
    manual.Reset();
    EXPECT_FALSE(manual.Wait(0));

    CWaitableEvent automatic(false);
    automatic.Set();
    // Signals do not add up: two sets before a wait leave one signal, which the first wait
    // consumes.
    automatic.Set();
    EXPECT_TRUE(automatic.Wait(0));
    EXPECT_FALSE(automatic.Wait(0));
    CWaitableEvent initially(true);
    // A wait of -1 has no time limit, so this returns only because the event starts out signalled.
    EXPECT_TRUE(initially.Wait(-1));
}
