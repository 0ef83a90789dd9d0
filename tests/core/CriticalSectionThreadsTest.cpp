#include "core/CriticalSection.h"
#include "core/MTEventProvider.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

using Tessik::System::CCriticalSection;

namespace {

bool TryLockFromOtherThread(CCriticalSection& lock)
{
    bool taken = false;
    std::thread other([&] {
        taken = lock.TryLock();
        if (taken)
            lock.Unlock();
    });
    other.join();
    return taken;
}

TEST(CriticalSectionThreadsTest, ReentrantTryLockAndReleaseAfterEveryLevel)
{
    CCriticalSection lock;
    ASSERT_TRUE(lock.TryLock());
    ASSERT_TRUE(lock.TryLock()); // same thread: re-entrant
    EXPECT_FALSE(TryLockFromOtherThread(lock));
    lock.Unlock();
    EXPECT_FALSE(TryLockFromOtherThread(lock)); // one level still held
    lock.Unlock();
    EXPECT_TRUE(TryLockFromOtherThread(lock));
}

TEST(CriticalSectionThreadsTest, BlockedLockProceedsOnceOwnerReleasedAllLevels)
{
    CCriticalSection lock;
    lock.Lock();
    lock.Lock();
    std::atomic<bool> entered{false};
    std::thread waiter([&] {
        lock.Lock();
        entered = true;
        lock.Unlock();
    });
    lock.Unlock();
    EXPECT_FALSE(entered.load()); // cannot have entered: one level is still held
    lock.Unlock();
    waiter.join();
    EXPECT_TRUE(entered.load());
}

// Threads that take the lock many times, nested and by trying, each leave the count they guard one higher: no
// two are ever inside at once, and none sleeps through the release it waits for (a lost wake hangs the test).
TEST(CriticalSectionThreadsTest, ContendedLocksExcludeEachOtherAndWakeTheirWaiters)
{
    CCriticalSection lock;
    constexpr int kThreads = 4;
    constexpr int kRounds = 20000;
    long count = 0;
    int inside = 0;
    std::atomic<bool> overlapped{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRounds; ++i) {
                if ((i + t) % 3 == 0) {
                    while (!lock.TryLock()) {
                    }
                } else {
                    lock.Lock();
                }
                lock.Lock(); // nested
                overlapped = overlapped || ++inside != 1;
                ++count;
                --inside;
                lock.Unlock();
                lock.Unlock();
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_FALSE(overlapped.load());
    EXPECT_EQ(count, long(kThreads) * kRounds);
    EXPECT_TRUE(TryLockFromOtherThread(lock));
}

// A listener removed on another thread is not running once RemoveListener returns.
TEST(MTEventProviderThreadsTest, RemoveWaitsForARunningNotification)
{
    Tessik::System::CMTEventProvider provider;
    std::mutex m;
    std::condition_variable cv;
    bool inside = false, release = false;
    std::atomic<bool> running{false};
    struct Listener : Tessik::Core::INotify
    {
        std::function<void()> body;
        void Notify() override { body(); }
    } listener;
    listener.body = [&] {
        running = true;
        std::unique_lock<std::mutex> guard(m);
        inside = true;
        cv.notify_all();
        cv.wait_for(guard, std::chrono::seconds(30), [&] { return release; });
        running = false;
    };
    provider.AddListener(listener);
    std::thread notifier([&] { provider.Notify(); });
    {
        std::unique_lock<std::mutex> guard(m);
        ASSERT_TRUE(cv.wait_for(guard, std::chrono::seconds(30), [&] { return inside; }));
    }
    std::thread remover([&] {
        provider.RemoveListener(&listener);
        EXPECT_FALSE(running.load());
    });
    {
        std::lock_guard<std::mutex> guard(m);
        release = true;
    }
    cv.notify_all();
    remover.join();
    notifier.join();
    provider.Notify(); // not called again: would block for 30 s and fail the running check
    EXPECT_FALSE(running.load());
}

} // namespace
