// Cross-thread messaging of the window layer: blocking sends, senders that handle messages sent to
// them while they wait, posts from other threads, and senders released when the target thread ends.
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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

HWND MakeWindow()
{
    return CreateWindowExA(0, "ThreadsTestClass", "", 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr, nullptr, nullptr);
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
    static HWND Make() { return MakeWindow(); }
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
    std::atomic<bool> gone{false};
    std::promise<HWND> created;
    DWORD ownerId = 0;
    std::thread owner([&] {
        ownerId = GetCurrentThreadId();
        HWND own = Make();
        created.set_value(own);
        // Until WM_CLOSE has destroyed the window (a window left behind would wait for another thread).
        MSG msg;
        while (IsWindow(own) && GetMessageW(&msg, nullptr, 0, 0) > 0)
            DispatchMessageW(&msg);
        gone = !IsWindow(own);
    });
    HWND hwnd = created.get_future().get();
    ASSERT_TRUE(hwnd);
    EXPECT_EQ(SendMessageW(hwnd, MSG_ECHO, 5, 0), 1005);
    EXPECT_EQ(g_echoThread.load(), GetWindowThreadProcessId(hwnd, nullptr));
    EXPECT_NE(g_echoThread.load(), GetCurrentThreadId());
    // A window of another thread can be neither destroyed nor timed from here.
    EXPECT_FALSE(DestroyWindow(hwnd));
    EXPECT_EQ(SetTimer(hwnd, 1, 10, nullptr), 0u);
    EXPECT_TRUE(PostMessageW(hwnd, WM_CLOSE, 0, 0));
    owner.join();
    EXPECT_EQ(ownerId, g_echoThread.load());
    EXPECT_TRUE(gone.load());
    EXPECT_FALSE(IsWindow(hwnd));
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

// A window on a thread that never pumps, with a send from a third thread waiting on it; Release lets the thread
// end.
class CSilentOwner
{
public:
    CSilentOwner()
        : m_thread([this] {
              HWND hwnd = MakeWindow();
              m_created.set_value({hwnd, GetQueueWakeDescriptor()});
              m_finish.get_future().wait();
          })
    {
        auto [hwnd, wake] = m_created.get_future().get();
        window = hwnd;
        result = std::async(std::launch::async, [hwnd = hwnd] { return SendMessageW(hwnd, MSG_ECHO, 1, 0); });
        // The queued send wakes the owner's descriptor.
        pollfd descriptor{wake, POLLIN, 0};
        queued = poll(&descriptor, 1, kWaitMs) == 1;
    }
    ~CSilentOwner() { Release(); }
    CSilentOwner(const CSilentOwner&) = delete;
    CSilentOwner& operator=(const CSilentOwner&) = delete;
    void Release()
    {
        if (!m_thread.joinable())
            return;
        m_finish.set_value();
        m_thread.join();
    }

    HWND window = nullptr;
    std::future<LRESULT> result;
    bool queued = false;

private:
    std::promise<std::pair<HWND, int>> m_created;
    std::promise<void> m_finish;
    std::thread m_thread;
};

TEST_F(MessageQueueThreadsTest, ASendIsReleasedWithZeroWhenTheTargetThreadEnds)
{
    CSilentOwner owner;
    ASSERT_TRUE(owner.queued);
    owner.Release();
    EXPECT_EQ(owner.result.get(), 0);
    // The window waits for a thread to take it over, answering nothing meanwhile; then it runs there.
    HWND hwnd = owner.window;
    ASSERT_TRUE(IsWindow(hwnd));
    EXPECT_EQ(SendMessageW(hwnd, MSG_ECHO, 2, 0), 0);
    ASSERT_TRUE(AdoptWindowTree(hwnd));
    EXPECT_EQ(SendMessageW(hwnd, MSG_ECHO, 3, 0), 1003);
    EXPECT_TRUE(DestroyWindow(hwnd));
}

// A thread blocked sending to a window that another thread takes over meanwhile is answered by the window's
// procedure on the thread that took it, without waiting for the former one to pump.
TEST_F(MessageQueueThreadsTest, ASendWaitingOnAWindowTakenOverIsHandledByTheThreadThatTookIt)
{
    CSilentOwner owner;
    ASSERT_TRUE(owner.queued) << "the send waits on the owner";
    ASSERT_TRUE(AdoptWindowTree(owner.window));
    MSG msg;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (owner.result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready &&
           std::chrono::steady_clock::now() < deadline) {
        PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
    const bool answered = owner.result.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready;
    owner.Release();
    ASSERT_TRUE(answered) << "the send was left with the thread that no longer has the window";
    EXPECT_EQ(owner.result.get(), 1001);
    EXPECT_EQ(g_echoThread.load(), GetCurrentThreadId());
    DestroyWindow(owner.window);
}

} // namespace
