/*
 * Checks on a single thread who runs and who frees a command that CCancellableThreadInvoker hands
 * to its target. The target, a CQueueInvoker, holds the wrappers until RunAll, so each test
 * decides whether settling, cancelling or the target comes first. The flag given to a command
 * shows when it is freed, separately from when it runs.
 */
#include "core/CancellableThreadInvoker.h"

#include "core/ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tessik::System;
using TessikTest::CFunctionCommand;
using TessikTest::CQueueInvoker;

TEST(CancellableThreadInvoker, SettlingRunsPendingCommandsOnceInOrder)
{
    CQueueInvoker target;
    CCancellableThreadInvoker invoker(&target);
    std::string trace;
    std::atomic<bool> firstGone{false}, secondGone{false};
    ASSERT_TRUE(invoker.InvokeAsync(new CFunctionCommand([&] { trace += "1"; }, &firstGone), true));
    ASSERT_TRUE(invoker.InvokeAsync(new CFunctionCommand([&] { trace += "2"; }, &secondGone), true));
    // Disabling comes first, so that no new command is accepted while the pending ones are
    // settled.
    invoker.SetEnabled(false);
    invoker.SettlePending();
    EXPECT_EQ(trace, "12");
    // The wrappers still hold them until the target lets go.
    EXPECT_FALSE(firstGone);
    // The target now gets to the wrappers, whose commands have already run; they are only freed,
    // and the trace stays "12".
    target.RunAll();
    EXPECT_EQ(trace, "12");
    EXPECT_TRUE(firstGone);
    EXPECT_TRUE(secondGone);
}

TEST(CancellableThreadInvoker, CancelledCommandsNeverRunAndAreFreedWithTheirWrappers)
{
    CQueueInvoker target;
    CCancellableThreadInvoker invoker(&target);
    std::string trace;
    std::atomic<bool> gone{false};
    ASSERT_TRUE(invoker.InvokeAsync(new CFunctionCommand([&] { trace += "1"; }, &gone), true));
    invoker.SetEnabled(false);
    invoker.CancelPending();
    // Settling after the cancel finds nothing left to run.
    invoker.SettlePending();
    target.RunAll();
    EXPECT_EQ(trace, "");
    EXPECT_TRUE(gone);
}

TEST(CancellableThreadInvoker, ACommandTheTargetRanIsNotRunAgain)
{
    CQueueInvoker target;
    CCancellableThreadInvoker invoker(&target);
    int runs = 0;
    std::atomic<bool> gone{false};
    invoker.InvokeAsync(new CFunctionCommand([&] { ++runs; }, &gone), true);
    target.RunAll();
    EXPECT_EQ(runs, 1);
    invoker.SettlePending();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(gone);
}

TEST(CancellableThreadInvoker, RefusedCommandsStayWithTheCaller)
{
    // Whether the target deletes a refused command or leaves it, nothing leaks and nothing is freed twice.
    for (bool targetDeletes : {false, true}) {
        CQueueInvoker target;
        target.deleteRefused = targetDeletes;
        CCancellableThreadInvoker invoker(&target);
        std::atomic<bool> gone{false};
        bool ran = false;
        // The command lives on the stack, so a delete by either invoker would be an error. A
        // refusal must leave it with the caller, neither run nor freed.
        CFunctionCommand command([&] { ran = true; }, &gone);
        invoker.SetEnabled(false);
        EXPECT_FALSE(invoker.InvokeAsync(&command, true));
        invoker.SetEnabled(true);
        // The first refusal came from the disabled invoker itself; this one comes from the target
        // behind an enabled invoker.
        target.refuse = true;
        EXPECT_FALSE(invoker.InvokeAsync(&command, true));
        invoker.SettlePending();
        EXPECT_FALSE(gone);
        EXPECT_FALSE(ran);
    }
}

TEST(CancellableThreadInvoker, InvokeAndIsInvokerThreadPassThrough)
{
    CQueueInvoker target;
    CCancellableThreadInvoker invoker(&target);
    bool ran = false;
    EXPECT_TRUE(invoker.Invoke(new CFunctionCommand([&] { ran = true; }), true));
    // Already true without RunAll: Invoke does not wait in the queue.
    EXPECT_TRUE(ran);
    EXPECT_TRUE(invoker.IsInvokerThread());
}
