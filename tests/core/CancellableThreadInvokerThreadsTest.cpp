/*
 * Runs the invoker against a real message loop thread, where settling and the loop compete for the
 * same commands. Whichever side gets to a command first, it has to run exactly once.
 */
#include "core/CancellableThreadInvoker.h"
#include "core/MessageLoop.h"

#include "core/ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace Tessik::System;
using TessikTest::CFunctionCommand;
using TessikTest::CSignal;

TEST(CancellableThreadInvokerThreads, SettleWaitsForACommandTheTargetIsRunning)
{
    CMessageLoopThread loop;
    CCancellableThreadInvoker invoker(&loop);
    CSignal running, release;
    std::atomic<int> runs{0};
    invoker.InvokeAsync(new CFunctionCommand([&] {
                            ++runs;
                            running.Set();
                            release.WaitFor();
                        }),
                        true);
    // From here on the loop is inside the command, so the settler meets one that is already
    // running.
    ASSERT_TRUE(running.WaitFor());
    std::thread settler([&] {
        invoker.SetEnabled(false);
        invoker.SettlePending();
    });
    release.Set();
    settler.join();
    EXPECT_EQ(runs, 1);
}

TEST(CancellableThreadInvokerThreads, EveryCommandRunsExactlyOnceWhateverThreadSettlesIt)
{
    CMessageLoopThread loop;
    const int count = 300;
    // Sized on construction, because atomics can be neither copied nor moved when a vector grows.
    std::vector<std::atomic<int>> runs(count);
    std::vector<std::atomic<bool>> gone(count);
    {
        // The inner scope ends the invoker's life while the loop may still hold wrappers.
        CCancellableThreadInvoker invoker(&loop);
        for (int i = 0; i < count; ++i)
            invoker.InvokeAsync(new CFunctionCommand([&runs, i] { ++runs[i]; }, &gone[i]), true);
        invoker.SetEnabled(false);
        invoker.SettlePending();
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(runs[i], 1) << i;
    }
    // The wrappers still on their way are released by the loop without running anything.
    ASSERT_TRUE(loop.Invoke(new CFunctionCommand([] {}), true));
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(runs[i], 1) << i;
        EXPECT_TRUE(gone[i]) << i;
    }
}
