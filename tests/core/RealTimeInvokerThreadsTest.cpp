// The real-time invoker front: kept commands queue without allocating, run in order on the target's thread,
// a full ring refuses, and owned commands go straight to the target.
#include "core/RealTimeInvoker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using namespace Tessik;

// A target whose "thread" is whichever thread the test says; posted commands wait in a list until run.
class CFakeTarget : public System::IThreadInvoker
{
public:
    bool Invoke(Core::ICommand* command, bool destroyAfter) override
    {
        command->Execute();
        if (destroyAfter)
            delete command;
        return true;
    }
    bool InvokeAsync(Core::ICommand* command, bool destroyAfter) override
    {
        posted.emplace_back(command, destroyAfter);
        return true;
    }
    bool IsInvokerThread() const override { return std::this_thread::get_id() == owner; }
    void RunPosted()
    {
        auto list = std::move(posted);
        posted.clear();
        for (auto& [command, destroy] : list) {
            command->Execute();
            if (destroy)
                delete command;
        }
    }

    std::thread::id owner = std::this_thread::get_id();
    std::vector<std::pair<Core::ICommand*, bool>> posted;
};

struct CRecord : public Core::ICommand
{
    void Execute() override { order->push_back(id); }
    std::vector<int>* order = nullptr;
    int id = 0;
};

TEST(RealTimeInvokerThreadsTest, CommandsFromManyThreadsRunInTheirThreadsOrderOnTheTarget)
{
    CFakeTarget target;
    System::CRealTimeInvoker invoker(&target, 4000);
    std::vector<int> order;
    constexpr int kThreads = 4;
    constexpr int kEach = 500;
    std::vector<CRecord> commands(kThreads * kEach);
    for (int i = 0; i < kThreads * kEach; ++i) {
        commands[i].order = &order;
        commands[i].id = i;
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i)
                ASSERT_TRUE(invoker.InvokeAsync(&commands[t * kEach + i], false));
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_TRUE(target.posted.empty());
    invoker.Flush(); // on the target's own thread: runs at once
    ASSERT_EQ(order.size(), static_cast<std::size_t>(kThreads * kEach));
    std::vector<int> last(kThreads, -1);
    for (int id : order) {
        EXPECT_GT(id % kEach, last[id / kEach]) << "commands of one thread stay in order";
        last[id / kEach] = id % kEach;
    }
    EXPECT_TRUE(invoker.IsEmpty());
}

TEST(RealTimeInvokerThreadsTest, OtherThreadsPostOneDrainAndAFullRingRefuses)
{
    CFakeTarget target;
    target.owner = std::thread::id(); // nobody's: every flush posts
    System::CRealTimeInvoker invoker(&target, 2);
    std::vector<int> order;
    CRecord a, b, c;
    a.order = b.order = c.order = &order;
    a.id = 1;
    b.id = 2;
    c.id = 3;
    EXPECT_TRUE(invoker.InvokeAsync(&a, false));
    EXPECT_TRUE(invoker.InvokeAsync(&b, false));
    EXPECT_FALSE(invoker.InvokeAsync(&c, false));
    invoker.Flush();
    invoker.Flush();
    ASSERT_EQ(target.posted.size(), 1u);
    target.RunPosted();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    // Room again after the drain; an owned command is the target's at once.
    EXPECT_TRUE(invoker.InvokeAsync(&c, false));
    auto* owned = new CRecord;
    owned->order = &order;
    owned->id = 4;
    EXPECT_TRUE(invoker.InvokeAsync(owned, true));
    ASSERT_EQ(target.posted.size(), 1u);
    EXPECT_TRUE(target.posted[0].second);
    target.RunPosted();
    invoker.Flush();
    target.RunPosted();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 4, 3}));
}

} // namespace
