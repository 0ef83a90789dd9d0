// The window-based invokers across threads: synchronous invokes onto a pumping thread, rebinding the
// main-thread invoker to another thread, and invokes that cannot be delivered.
#include "InvokerFixtures.h"
#include "core/ThreadInvokerWindows.h"

#include "platform/win/Window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <poll.h>
#include <thread>

using namespace Tessik;
using namespace Tessik::GUI;
using InvokerFixtures::Counters;
using InvokerFixtures::CountingCommand;
using InvokerFixtures::PumpPending;

namespace {

constexpr Win::DWORD kWaitMs = 20000;

void PumpUntil(const std::atomic<bool>& flag)
{
    while (!flag) {
        PumpPending();
        if (!flag)
            Win::MsgWaitForMultipleObjects(0, nullptr, Win::FALSE, kWaitMs, Win::QS_ALLINPUT);
    }
}

} // namespace

TEST(ThreadInvokerWindowsThreadsTest, InvokeFromAnotherThreadRunsOnTheBoundThread)
{
    CMainThreadInvoker invoker;
    invoker.BindToCurrentThread();
    Counters counters;
    std::atomic<bool> done{false};
    bool result = false, otherIsInvokerThread = true;
    std::thread caller([&] {
        otherIsInvokerThread = invoker.IsInvokerThread();
        result = invoker.Invoke(new CountingCommand(counters), true);
        done = true;
        Win::PostMessageW(invoker.GetWindow(), Win::WM_NULL, 0, 0);
    });
    PumpUntil(done);
    caller.join();
    EXPECT_TRUE(result);
    EXPECT_FALSE(otherIsInvokerThread);
    EXPECT_EQ(counters.runs, 1);
    EXPECT_EQ(counters.deletions, 1);
    EXPECT_EQ(counters.lastThread, Win::GetCurrentThreadId());
}

TEST(ThreadInvokerWindowsThreadsTest, RebindingRunsPendingCommandsOnTheNewThread)
{
    CMainThreadInvoker invoker;
    invoker.BindToCurrentThread();
    const Win::HWND first = invoker.GetWindow();
    Counters pending, later;
    ASSERT_TRUE(invoker.InvokeAsync(new CountingCommand(pending), true));

    std::atomic<bool> stop{false};
    std::promise<Win::DWORD> bound;
    std::thread second([&] {
        invoker.BindToCurrentThread();
        bound.set_value(Win::GetCurrentThreadId());
        PumpUntil(stop);
        // The invoker's window goes with its thread; unbind it before that.
        invoker.DetachWindow();
    });
    const Win::DWORD secondId = bound.get_future().get();
    EXPECT_EQ(pending.runs, 1);
    EXPECT_EQ(pending.lastThread, secondId);
    EXPECT_NE(invoker.GetWindow(), first);
    EXPECT_FALSE(invoker.IsInvokerThread());

    // Later commands reach the second thread; the old window is closed by this thread's own pump.
    EXPECT_TRUE(invoker.Invoke(new CountingCommand(later), true));
    EXPECT_EQ(later.lastThread, secondId);
    PumpPending();
    EXPECT_FALSE(Win::IsWindow(first));
    PumpPending();
    EXPECT_EQ(pending.runs, 1);

    stop = true;
    Win::PostMessageW(invoker.GetWindow(), Win::WM_NULL, 0, 0);
    second.join();
}

TEST(ThreadInvokerWindowsThreadsTest, AnUndeliveredInvokeIsNoSuccess)
{
    CMainThreadInvoker invoker;
    std::promise<int> bound;
    std::promise<void> finish;
    std::thread owner([&] {
        invoker.BindToCurrentThread();
        bound.set_value(Win::GetQueueWakeDescriptor());
        finish.get_future().wait(); // never pumps, then ends with its window
    });
    const int wake = bound.get_future().get();
    Counters counters;
    auto result = std::async(std::launch::async, [&] { return invoker.Invoke(new CountingCommand(counters), true); });
    // Once the send is queued (it wakes the owner's queue), ending the owner thread releases the
    // waiting sender without running the command.
    pollfd descriptor{wake, POLLIN, 0};
    ASSERT_EQ(poll(&descriptor, 1, static_cast<int>(kWaitMs)), 1);
    finish.set_value();
    owner.join();
    EXPECT_FALSE(result.get());
    EXPECT_EQ(counters.runs, 0);
    EXPECT_EQ(counters.deletions, 1);
    invoker.AttachWindow(nullptr);
}
