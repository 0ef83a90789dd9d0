/*
 * Drives the stopwatch first with a hand-advanced clock, for exact tick counts across start, stop
 * and reset, then with the system counter, where only order can be checked.
 */
#include "core/PreciseCPUWatch.h"

#include "core/ThreadTestSupport.h"

#include <gtest/gtest.h>

using namespace Tessik::System;

TEST(PreciseCPUWatch, MeasuresCounterTicksWhileRunningAndReadsZeroAfterAReset)
{
    TessikTest::CManualTime time;
    CPreciseCPUWatch watch(&time);
    EXPECT_EQ(watch.GetElapsedTicks(), 0);
    EXPECT_EQ(watch.GetFrequency(), 1000);
    watch.Start();
    time.Advance(25);
    EXPECT_EQ(watch.GetElapsedTicks(), 25);
    // At 1000 ticks per second, 25 ticks are 25 milliseconds.
    EXPECT_DOUBLE_EQ(watch.GetElapsedMilliseconds(), 25.0);
    watch.Stop();
    time.Advance(10);
    EXPECT_EQ(watch.GetElapsedTicks(), 25);
    watch.Reset();
    EXPECT_FALSE(watch.IsRunning());
    EXPECT_EQ(watch.GetElapsedTicks(), 0);
}

TEST(PreciseCPUWatch, TheSystemCounterNeverRunsBackwards)
{
    CPreciseCPUWatch watch;
    watch.Start();
    std::int64_t previous = 0;
    for (int i = 0; i < 1000; ++i) {
        const std::int64_t elapsed = watch.GetElapsedTicks();
        // Equal readings are allowed, since two calls may fall within one tick.
        ASSERT_GE(elapsed, previous);
        previous = elapsed;
    }
    EXPECT_GT(watch.GetFrequency(), 0);
}
