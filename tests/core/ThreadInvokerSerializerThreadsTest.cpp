/*
 * Four threads post numbered commands through one serializer into a real message-loop thread, and
 * each command checks on arrival that it runs on that thread and directly follows the previous one
 * from its poster.
 */
#include "core/MessageLoop.h"
#include "core/ThreadInvokerSerializer.h"

#include "core/ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace Tessik::System;
using TessikTest::CFunctionCommand;
using TessikTest::CSignal;

TEST(ThreadInvokerSerializerThreads, CommandsFromManyThreadsRunOnceOnTheTargetInEachThreadsOrder)
{
    CMessageLoopThread target;
    CThreadInvokerSerializer serializer(&target, nullptr, 0);
    serializer.Enable();
    constexpr int kThreads = 4, kPerThread = 200;
    // Starting at -1 lets command 0 pass the same i - 1 test as the later ones.
    std::vector<int> last(kThreads, -1); // touched on the target thread only
    std::atomic<int> outOfOrder{0}, offTarget{0};
    CSignal allRan;
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t)
        posters.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i)
                serializer.InvokeAsync(new CFunctionCommand([&, t, i] {
                                           if (!target.IsInvokerThread())
                                               ++offTarget;
                                           if (last[std::size_t(t)] != i - 1)
                                               ++outOfOrder;
                                           last[std::size_t(t)] = i;
                                           allRan.Set();
                                       }),
                                       true);
        });
    for (auto& poster : posters)
        poster.join();
    // Joining the posters proves only that everything was queued. The 800 signals show that the
    // commands have run.
    ASSERT_TRUE(allRan.WaitFor(kThreads * kPerThread));
    // A disable from another thread waits for a flush in progress.
    serializer.Disable();
    serializer.Clear();
    // WaitFor also accepts a higher count, so this exact comparison is what would reveal a command
    // that ran twice.
    EXPECT_EQ(allRan.Count(), kThreads * kPerThread);
    EXPECT_EQ(outOfOrder, 0);
    EXPECT_EQ(offTarget, 0);
}
