// Cross-thread messaging of the window layer: blocking sends, senders that handle messages sent to
// them while they wait, posts from other threads, and senders released when the target thread ends.
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <latch>
#include <poll.h>
#include <thread>

using namespace Tessik::Win;

namespace {

constexpr UINT MSG_ECHO = WM_USER + 1;    // returns wParam + 1000, records the handling thread
constexpr UINT MSG_FORWARD = WM_USER + 2; // sends MSG_ECHO to the window in lParam
constexpr int kWaitMs = 20000;

std::atomic<DWORD> g_echoThread{0};

LRESULT ThreadProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == MSG_ECHO) {
        g_echoThread = GetCurrentThreadId();
        return static_cast<LRESULT>(wParam + 1000);
    }
    if (message == MSG_FORWARD)
        return SendMessageW(reinterpret_cast<HWND>(lParam), MSG_ECHO, wParam, 0) + 1;
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

class MessageQueueThreadsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        WNDCLASSEXA record;
        record.cbSize = sizeof record;
        record.lpfnWndProc = ThreadProc;
        record.lpszClassName = "ThreadsTestClass";
        RegisterClassExA(&record);
    }
    static HWND Make()
    {
        return CreateWindowExA(0, "ThreadsTestClass", "", 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr, nullptr, nullptr);
    }
};

// Pumps until the flag is set; every wait is bounded.
void PumpUntil(const std::atomic<bool>& flag)
{
    MSG msg;
    while (!flag) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        if (!flag)
            MsgWaitForMultipleObjects(0, nullptr, FALSE, kWaitMs, QS_ALLINPUT);
    }
}

TEST_F(MessageQueueThreadsTest, SendFromAnotherThreadRunsOnTheOwnerAndReturnsItsResult)
{
    std::atomic<bool> stop{false};
    std::promise<HWND> created;
    DWORD ownerId = 0;
    std::thread owner([&] {
        ownerId = GetCurrentThreadId();
        created.set_value(Make());
        PumpUntil(stop);
    });
    HWND hwnd = created.get_future().get();
    ASSERT_TRUE(hwnd);
    EXPECT_EQ(SendMessageW(hwnd, MSG_ECHO, 5, 0), 1005);
    EXPECT_EQ(g_echoThread.load(), GetWindowThreadProcessId(hwnd, nullptr));
    EXPECT_NE(g_echoThread.load(), GetCurrentThreadId());
    // A window of another thread can be neither destroyed nor timed from here.
    EXPECT_FALSE(DestroyWindow(hwnd));
    EXPECT_EQ(SetTimer(hwnd, 1, 10, nullptr), 0u);
    stop = true;
    EXPECT_TRUE(PostMessageW(hwnd, WM_CLOSE, 0, 0));
    owner.join();
    EXPECT_EQ(ownerId, g_echoThread.load());
    EXPECT_FALSE(IsWindow(hwnd)); // destroyed by WM_CLOSE or with its thread
}

TEST_F(MessageQueueThreadsTest, ASenderHandlesMessagesSentToItWhileItWaits)
{
    HWND mine = Make();
    std::atomic<bool> stop{false};
    std::promise<HWND> created;
    std::thread other([&] {
        created.set_value(Make());
        PumpUntil(stop);
    });
    HWND theirs = created.get_future().get();
    // The other thread's handler sends back to this thread's window while this thread waits.
    EXPECT_EQ(SendMessageW(theirs, MSG_FORWARD, 7, reinterpret_cast<LPARAM>(mine)), 1008);
    EXPECT_EQ(g_echoThread.load(), GetCurrentThreadId());
    stop = true;
    PostMessageW(theirs, WM_NULL, 0, 0);
    other.join();
    DestroyWindow(mine);
}

TEST_F(MessageQueueThreadsTest, TwoThreadsSendingToEachOtherAtOnceDoNotDeadlock)
{
    std::promise<HWND> createdA, createdB;
    std::shared_future<HWND> a = createdA.get_future().share(), b = createdB.get_future().share();
    std::latch start(2);
    LRESULT resultA = 0, resultB = 0;
    std::atomic<bool> doneA{false}, doneB{false};
    // Each side stays responsive after its own send until the other is done too.
    std::thread threadA([&] {
        createdA.set_value(Make());
        HWND target = b.get();
        start.arrive_and_wait();
        resultA = SendMessageW(target, MSG_ECHO, 1, 0);
        doneA = true;
        PostMessageW(target, WM_NULL, 0, 0);
        PumpUntil(doneB);
    });
    std::thread threadB([&] {
        createdB.set_value(Make());
        HWND target = a.get();
        start.arrive_and_wait();
        resultB = SendMessageW(target, MSG_ECHO, 2, 0);
        doneB = true;
        PostMessageW(target, WM_NULL, 0, 0);
        PumpUntil(doneA);
    });
    threadB.join();
    threadA.join();
    EXPECT_EQ(resultA, 1001);
    EXPECT_EQ(resultB, 1002);
}

TEST_F(MessageQueueThreadsTest, PostsFromOtherThreadsArriveInOrder)
{
    HWND mine = Make();
    std::thread poster([&] {
        for (WPARAM i = 0; i < 100; ++i)
            PostMessageW(mine, WM_USER + 5, i, 0);
    });
    poster.join();
    MSG msg;
    for (WPARAM i = 0; i < 100; ++i) {
        ASSERT_EQ(GetMessageW(&msg, nullptr, WM_USER + 5, WM_USER + 5), 1);
        EXPECT_EQ(msg.wParam, i);
    }
    DestroyWindow(mine);
}

TEST_F(MessageQueueThreadsTest, ASendIsReleasedWithZeroWhenTheTargetThreadEnds)
{
    std::promise<std::pair<HWND, int>> created;
    std::promise<void> finish;
    std::thread owner([&] {
        HWND hwnd = Make();
        created.set_value({hwnd, GetQueueWakeDescriptor()});
        finish.get_future().wait(); // never pumps
    });
    auto [hwnd, wake] = created.get_future().get();
    auto result = std::async(std::launch::async, [hwnd = hwnd] { return SendMessageW(hwnd, MSG_ECHO, 1, 0); });
    // The queued send wakes the owner's descriptor.
    pollfd descriptor{wake, POLLIN, 0};
    ASSERT_EQ(poll(&descriptor, 1, kWaitMs), 1);
    finish.set_value();
    owner.join();
    EXPECT_EQ(result.get(), 0);
    EXPECT_FALSE(IsWindow(hwnd));
}

} // namespace
