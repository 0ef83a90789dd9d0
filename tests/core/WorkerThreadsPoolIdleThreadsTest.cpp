/*
 * Checks when a pool counts as idle: every triggered run must have finished or been dropped with
 * its task. Signals hold a run open, and a wait of 0 polls the state without blocking.
 */
#include "core/WorkerThreadsPool.h"

#include "core/ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Tessik::System;
using TessikTest::CFunctionCommand;
using TessikTest::CSignal;

namespace {
// A bound for failures; a passing wait returns as soon as the pool is idle.
constexpr int kBoundMs = 60000;
}

TEST(WorkerThreadsPoolIdleThreads, IdleOnlyOnceEveryTriggeredRunHasFinished)
{
    CWorkerThreadsPool pool(2, -1.0f);
    EXPECT_TRUE(pool.WaitUntilIdle(0));
    std::atomic<int> runs{0};
    CSignal started, release;
    CFunctionCommand work([&] {
        // Only the first run blocks, so the later ones finish by themselves.
        if (++runs == 1) {
            started.Set();
            release.WaitFor();
        }
    });
    std::unique_ptr<IPoolWorkerTask> task(pool.CreateTask(&work, false));
    task->Trigger();
    ASSERT_TRUE(started.WaitFor());
    // Triggered again during the run: idle comes after the second run, and a third trigger while that
    // one is pending adds no run.
    task->Trigger();
    task->Trigger();
    EXPECT_FALSE(pool.WaitUntilIdle(0));
    release.Set();
    ASSERT_TRUE(pool.WaitUntilIdle(kBoundMs));
    EXPECT_EQ(runs, 2);
    // Continues from the two runs above: each trigger of an idle pool adds exactly one.
    for (int i = 3; i <= 50; ++i) {
        task->Trigger();
        ASSERT_TRUE(pool.WaitUntilIdle(kBoundMs));
        EXPECT_EQ(runs, i);
    }
}

TEST(WorkerThreadsPoolIdleThreads, RunsOnTheCallerAndPendingRunsOfADeletedTaskCountAsFinished)
{
    // With no threads, a triggered run stays pending until the caller takes it.
    CWorkerThreadsPool pool(0, -1.0f);
    std::atomic<int> runs{0};
    CFunctionCommand work([&] { ++runs; });
    std::unique_ptr<IPoolWorkerTask> task(pool.CreateTask(&work, false));
    task->Trigger();
    EXPECT_FALSE(pool.WaitUntilIdle(0));
    EXPECT_TRUE(task->RunIfPending());
    EXPECT_TRUE(pool.WaitUntilIdle(0));
    task->Trigger();
    EXPECT_FALSE(pool.WaitUntilIdle(0));
    // Deleting the task drops its pending run, so the count stays at 1.
    task.reset();
    EXPECT_TRUE(pool.WaitUntilIdle(0));
    EXPECT_EQ(runs, 1);
}
