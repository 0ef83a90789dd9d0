// The locked event provider under concurrent registration.
#include "core/MTEventProvider.h"

#include "core/ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>
#include <vector>

namespace {

struct Counter : Tessik::Core::INotify
{
    std::atomic<int>* total;
    explicit Counter(std::atomic<int>* t) : total(t) {}
    void Notify() override { ++*total; }
};

// Its first call says it entered and stays until released; later calls only count.
struct CBlockingFirstCall : Tessik::Core::INotify
{
    TessikTest::CSignal& entered;
    TessikTest::CSignal& release;
    std::atomic<int>& calls;
    CBlockingFirstCall(TessikTest::CSignal& e, TessikTest::CSignal& r, std::atomic<int>& c)
        : entered(e), release(r), calls(c)
    {
    }
    void Notify() override
    {
        if (++calls == 1) {
            entered.Set();
            release.WaitFor();
        }
    }
};

} // namespace

TEST(MTEventProviderThreadsTest, ListenersAddedFromSeveralThreadsAllArrive)
{
    Tessik::System::CMTEventProvider provider;
    std::atomic<int> total{0};
    constexpr int kPerThread = 200;
    std::vector<Counter> listeners(2 * kPerThread, Counter(&total));
    std::latch start(2);
    auto add = [&](int first) {
        start.arrive_and_wait();
        for (int i = first; i < first + kPerThread; ++i) {
            provider.AddListener(listeners[static_cast<std::size_t>(i)]);
            if (i % 50 == 0)
                provider.Notify(); // notifications interleave with the additions
        }
    };
    std::thread a(add, 0), b(add, kPerThread);
    a.join();
    b.join();
    total = 0;
    provider.Notify();
    EXPECT_EQ(total.load(), 2 * kPerThread);
}

// The audio thread's form never waits: while a notification runs on another thread it reports busy and
// notifies nothing; without listeners, and once the other notification is over, it notifies.
TEST(MTEventProviderThreadsTest, TryNotifyNeverWaitsForANotificationElsewhere)
{
    Tessik::System::CMTEventProvider provider;
    EXPECT_TRUE(provider.TryNotify()) << "nothing to notify";
    TessikTest::CSignal entered;
    TessikTest::CSignal release;
    std::atomic<int> calls{0};
    CBlockingFirstCall listener(entered, release, calls);
    provider.AddListener(listener);
    std::thread other([&] { provider.Notify(); });
    ASSERT_TRUE(entered.WaitFor());
    EXPECT_FALSE(provider.TryNotify());
    EXPECT_EQ(calls.load(), 1);
    release.Set();
    other.join();
    EXPECT_TRUE(provider.TryNotify());
    EXPECT_EQ(calls.load(), 2);
}

// The audio thread notifies while the editor's thread holds the provider (here inside a notification of its
// own): the call returns at once, and the holder runs the notification before it lets go.
TEST(MTEventProviderThreadsTest, NotifyNeverWaitsAndTheHolderRunsIt)
{
    Tessik::System::CMTEventProvider provider;
    TessikTest::CSignal entered;
    TessikTest::CSignal release;
    std::atomic<int> calls{0};
    CBlockingFirstCall listener(entered, release, calls);
    provider.AddListener(listener);
    std::thread holder([&] { provider.Notify(); });
    ASSERT_TRUE(entered.WaitFor());
    TessikTest::CSignal returned;
    std::thread audio([&] {
        provider.Notify();
        provider.Notify(); // two requests while busy run as one
        returned.Set();
    });
    EXPECT_TRUE(returned.WaitFor()) << "the notification waits for nobody";
    EXPECT_EQ(calls.load(), 1);
    release.Set();
    holder.join();
    audio.join();
    EXPECT_EQ(calls.load(), 2) << "the holder ran the request before it let go";
}
