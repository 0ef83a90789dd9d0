/*
 * Checks on a single thread how the proxy carries events from a source provider to listeners that
 * belong to another thread. The source invoker runs the proxy's subscribing and unsubscribing, and
 * the target invoker receives the deliveries. Both are simulated: a flag decides whether the
 * caller counts as being on the thread, and queued commands run when a test drains them.
 */
#include "core/EventProviderMTProxy.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>

using Tessik::Core::CEventProvider;
using Tessik::Core::ICommand;
using Tessik::DataModel::CEventProviderMTProxy;

namespace {

// An invoker whose thread is simulated: synchronous invocations run at once, queued ones wait for Drain.
struct CManualInvoker : Tessik::System::IThreadInvoker
{
    bool Invoke(ICommand* command, bool destroyAfter) override
    {
        ++invokes;
        command->Execute();
        if (destroyAfter)
            delete command;
        return true;
    }
    bool InvokeAsync(ICommand* command, bool destroyAfter) override
    {
        // Just the pointer is stored, so the command has to stay alive until Drain has executed
        // it.
        queue.push_back({command, destroyAfter});
        return true;
    }
    bool IsInvokerThread() const override { return onThread; }
    void Drain()
    {
        while (!queue.empty()) {
            auto [command, destroy] = queue.front();
            // Removed from the queue before it runs, so a command that queues another one finds
            // the queue in a consistent state.
            queue.pop_front();
            command->Execute();
            if (destroy)
                delete command;
        }
    }
    std::deque<std::pair<ICommand*, bool>> queue;
    bool onThread = false;
    int invokes = 0;
};

struct CCounter : Tessik::Core::INotify
{
    void Notify() override { ++calls; }
    int calls = 0;
};

TEST(EventProviderMTProxyTest, WithoutTargetInvokerListenersRunAtOnce)
{
    CEventProvider source;
    CManualInvoker sourceInvoker;
    CCounter listener;
    CEventProviderMTProxy proxy(&source, nullptr, &sourceInvoker);
    EXPECT_EQ(sourceInvoker.invokes, 1); // subscribed on the source thread
    proxy.AddListener(listener);
    source.Notify();
    EXPECT_EQ(listener.calls, 1);
}

TEST(EventProviderMTProxyTest, FiringOnTheTargetThreadNotifiesInsideTheCall)
{
    CEventProvider source;
    CManualInvoker sourceInvoker, targetInvoker;
    // With the caller already on the target thread, the proxy notifies directly and queues
    // nothing.
    targetInvoker.onThread = true;
    CCounter listener;
    CEventProviderMTProxy proxy(&source, &targetInvoker, &sourceInvoker);
    proxy.AddListener(listener);
    source.Notify();
    EXPECT_EQ(listener.calls, 1);
    EXPECT_TRUE(targetInvoker.queue.empty());
}

TEST(EventProviderMTProxyTest, OtherThreadsGetOneQueuedNotificationPerEvent)
{
    CEventProvider source;
    CManualInvoker sourceInvoker, targetInvoker;
    CCounter listener;
    CEventProviderMTProxy proxy(&source, &targetInvoker, &sourceInvoker);
    proxy.AddListener(listener);
    source.Notify();
    source.Notify();
    source.Notify();
    EXPECT_EQ(listener.calls, 0);
    targetInvoker.Drain();
    // Three events leave three queue entries, and each one produces its own call.
    EXPECT_EQ(listener.calls, 3); // not merged
}

TEST(EventProviderMTProxyTest, DestroyedProxyLeavesTheSourceAndIgnoresLateDeliveries)
{
    CEventProvider source;
    CManualInvoker sourceInvoker, targetInvoker;
    CCounter listener, direct;
    source.AddListener(direct);
    auto proxy = std::make_unique<CEventProviderMTProxy>(&source, &targetInvoker, &sourceInvoker);
    proxy->AddListener(listener);
    source.Notify();
    source.Notify();
    proxy.reset(); // two deliveries still queued
    // One synchronous invocation subscribed the proxy and a second one unsubscribed it during
    // destruction.
    EXPECT_EQ(sourceInvoker.invokes, 2);
    source.Notify(); // the source no longer lists the proxy
    EXPECT_EQ(targetInvoker.queue.size(), 2u);
    targetInvoker.Drain(); // late deliveries do nothing (and the last one frees the shared command)
    EXPECT_EQ(listener.calls, 0);
    // The direct listener heard all three events, which shows that the source itself kept firing
    // after the proxy left.
    EXPECT_EQ(direct.calls, 3);
}

} // namespace
