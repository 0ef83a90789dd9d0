// Proxies between real threads: the source on one message loop, the consumer on another behind the
// queueing sink, and timer proxies ticking on a loop driven by a manual clock while another thread
// writes their source.
#include "core/MessageLoop.h"
#include "core/ThreadInvokerSerializer.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/proxies/CaptureObjectMTProxy.h"
#include "datamodel/proxies/CaptureParamTimerProxy.h"
#include "datamodel/proxies/ProxyTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace Tessik;
using namespace Tessik::DataModel;
using TessikTest::CFunctionCommand;
using TessikTest::CSignal;

namespace {

// Runs the call on the invoker's thread and waits for it: the command lives in this stack frame
// and is passed with destroyAfter false, so it has to be finished when Invoke returns. That is
// also why callers may capture locals by reference. A failed ASSERT leaves only this helper, not
// the test.
void RunOn(System::IThreadInvoker& invoker, std::function<void()> call)
{
    CFunctionCommand command(std::move(call));
    ASSERT_TRUE(invoker.Invoke(&command, false));
}

// What the consumer thread saw, read by the test after a round trip through the consumer loop.
struct CSeen
{
    std::vector<double> values;
    int begins = 0;
    int ends = 0;
    bool allOnConsumer = true;
};

// Builds the proxy and its listeners on the consumer loop, the thread on which their events are
// expected, while tests change the source on sourceLoop. A change goes from the source to the
// proxy, then as a request into the serializer, and is served when the consumer loop runs the
// flush.
struct MTProxyThreads : ::testing::Test
{
    MTProxyThreads()
    {
        source.GetWritableInfo().SetMax(100);
        source.SetValue(1);
        // Before it is enabled the serializer only holds requests, so without this no relayed
        // change would reach the listeners.
        serializer.Enable();
        RunOn(consumer, [this] {
            proxy = std::make_unique<CCaptureParamMTProxy>(&source, &serializer, &sourceLoop);
            changed = std::make_unique<TessikTest::CCountingListener>(proxy->GetValueChangedEvent(), [this] {
                seen.values.push_back(proxy->GetValue());
                seen.allOnConsumer = seen.allOnConsumer && consumer.IsInvokerThread();
                // Set by all three listeners after seen is updated, so a woken test learns that
                // something arrived and fetches the details with Settle.
                updates.Set();
            });
            begun = std::make_unique<TessikTest::CCountingListener>(proxy->GetBeginCaptureEvent(), [this] {
                ++seen.begins;
                updates.Set();
            });
            ended = std::make_unique<TessikTest::CCountingListener>(proxy->GetEndCaptureEvent(), [this] {
                ++seen.ends;
                updates.Set();
            });
        });
    }
    ~MTProxyThreads() override
    {
        RunOn(consumer, [this] {
            // The listeners registered bare pointers with the proxy's events and do not
            // unregister, so the proxy and its events go first.
            proxy.reset();
            changed.reset();
            begun.reset();
            ended.reset();
        });
        serializer.Disable();
        serializer.Clear();
    }

    // Waits until the consumer loop has run everything posted to it so far.
    CSeen Settle()
    {
        CSeen copy;
        // The copy is made on the thread that writes seen, which is why seen needs no mutex.
        RunOn(consumer, [&] { copy = seen; });
        return copy;
    }

    // Blocks the consumer loop until release is set.
    void HoldConsumer()
    {
        // Heap allocated and destroyed by the loop, because this function returns while the
        // command is still running.
        consumer.InvokeAsync(new CFunctionCommand([this] {
                                 held.Set();
                                 release.WaitFor();
                             }),
                             true);
        // Until the command is known to run, the consumer could still serve changes one by one.
        ASSERT_TRUE(held.WaitFor());
    }

    // Destruction runs from the bottom up, so both loops outlive the serializer that posts to
    // consumer and the proxy that points at sourceLoop.
    System::CMessageLoopThread sourceLoop;
    System::CMessageLoopThread consumer;
    System::CThreadInvokerSerializer serializer{&consumer, nullptr, 50};
    Objects::CCaptureParam source;
    std::unique_ptr<CCaptureParamMTProxy> proxy;
    std::unique_ptr<TessikTest::CCountingListener> changed;
    std::unique_ptr<TessikTest::CCountingListener> begun;
    std::unique_ptr<TessikTest::CCountingListener> ended;
    CSeen seen;
    CSignal updates;
    CSignal held;
    CSignal release;
};

} // namespace

TEST_F(MTProxyThreads, ChangesMadeWhileTheConsumerIsBusyArriveAsOneUpdateOnTheConsumerThread)
{
    HoldConsumer();
    // All three writes finish before release is set, so 2 and 3 are already overwritten when the
    // consumer can run again, and the only value seen is 4.
    RunOn(sourceLoop, [this] {
        source.SetValue(2);
        source.SetValue(3);
        source.SetValue(4);
    });
    release.Set();
    ASSERT_TRUE(updates.WaitFor());
    const CSeen result = Settle();
    EXPECT_EQ(result.values, (std::vector<double>{4}));
    EXPECT_TRUE(result.allOnConsumer);
}

TEST_F(MTProxyThreads, CaptureOnTheSourceIsRelayedToTheConsumer)
{
    RunOn(sourceLoop, [this] { source.BeginCapture(); });
    // Waiting here makes the consumer handle the begin before the source ends the capture.
    ASSERT_TRUE(updates.WaitFor(1));
    RunOn(sourceLoop, [this] { source.EndCapture(); });
    ASSERT_TRUE(updates.WaitFor(2));
    const CSeen result = Settle();
    EXPECT_EQ(result.begins, 1);
    EXPECT_EQ(result.ends, 1);
    bool captured = true;
    RunOn(consumer, [&] { captured = proxy->IsCaptured(); });
    EXPECT_FALSE(captured);
}

TEST_F(MTProxyThreads, WriteBackFromTheConsumerReachesTheSourceWithoutEcho)
{
    RunOn(consumer, [this] { proxy->SetValue(9); });
    double atSource = 0;
    RunOn(sourceLoop, [&] { atSource = source.GetValue(); });
    EXPECT_EQ(atSource, 9.0);
    // Nothing was posted for the echo: after a full round trip only the direct notification was seen.
    RunOn(sourceLoop, [] {});
    const CSeen result = Settle();
    EXPECT_EQ(result.values, (std::vector<double>{9}));
}

namespace {

// A parameter whose number may be written on one thread and read on another.
class CAtomicParam : public virtual TICaptureObject<double, Objects::IConstParamInfo>
{
public:
    double GetValue() const override { return m_value; }
    void SetValue(double value) override
    {
        // Stored before the notification, so a listener that reads back at once gets the new
        // value. Notify runs on the writing thread.
        m_value = value;
        m_changed.Notify();
    }
    bool SetValueAsText(const char*) override { return false; }
    const Objects::IConstParamInfo& GetInfo() const override { return m_info; }
    char* GetValueAsText() const override { return nullptr; }
    Core::IEventProvider& GetValueChangedEvent() const override { return m_changed; }
    Core::IEventProvider& GetBeginCaptureEvent() const override { return m_capture.GetBeginCaptureEvent(); }
    Core::IEventProvider& GetEndCaptureEvent() const override { return m_capture.GetEndCaptureEvent(); }
    bool IsCaptured() const override { return m_capture.IsCaptured(); }
    void BeginCapture() override { m_capture.BeginCapture(); }
    void EndCapture() override { m_capture.EndCapture(); }

private:
    std::atomic<double> m_value{0};
    mutable Core::CEventProvider m_changed;
    Core::CCapture m_capture;
    Objects::CParamInfo m_info;
};

// Keeps the writers on threads of their own and the timer proxy on a loop whose clock moves only
// when a test advances it, so the test decides when a tick is due.
struct TimerProxyThreads : ::testing::Test
{
    TimerProxyThreads()
    {
        loop.Start(-1.0f);
        RunOn(loop, [this] {
            proxy = std::make_unique<Objects::CConstCaptureParamTimerProxy>(&source, &loop);
            proxy->SetRefreshTime(20);
            changed = std::make_unique<TessikTest::CCountingListener>(proxy->GetValueChangedEvent(), [this] {
                // The listener runs on the loop while the test thread reads values and onLoop, so
                // both are guarded by this mutex.
                std::lock_guard<std::mutex> lock(mutex);
                values.push_back(proxy->GetValue());
                onLoop = onLoop && loop.IsInvokerThread();
                ticks.Set();
            });
        });
        // With the loop asleep, a test's first advance counts in full. EXPECT is used because
        // gtest does not allow ASSERT in a constructor.
        EXPECT_TRUE(time.WaitUntilIdle());
    }
    ~TimerProxyThreads() override
    {
        RunOn(loop, [this] {
            proxy.reset();
            changed.reset();
        });
    }

    // Writes a burst from a thread of its own, as the audio thread does.
    void WriteBurst(double last)
    {
        std::thread writer([this, last] {
            // Gives 101 notifications, 0 to 99 and then last, of which the tests expect only last
            // to be announced by the proxy.
            for (int i = 0; i < 100; ++i)
                source.SetValue(i);
            source.SetValue(last);
        });
        writer.join();
    }

    std::vector<double> Values()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return values;
    }

    TessikTest::CManualTime time;
    System::CMessageLoop loop{&time, &time};
    CAtomicParam source;
    std::unique_ptr<Objects::CConstCaptureParamTimerProxy> proxy;
    std::unique_ptr<TessikTest::CCountingListener> changed;
    std::mutex mutex;
    std::vector<double> values;
    bool onLoop = true;
    CSignal ticks;
};

} // namespace

TEST_F(TimerProxyThreads, BurstFromAnotherThreadBecomesOneEventAtTheRefreshTime)
{
    WriteBurst(7);
    // One short of the period of 20 set in the fixture: the burst is over, but no event may be out
    // yet.
    time.Advance(19);
    ASSERT_TRUE(time.WaitUntilIdle());
    EXPECT_TRUE(Values().empty());
    time.Advance(1);
    ASSERT_TRUE(ticks.WaitFor(1));
    // A second full period without a write must add nothing, so the list still holds a single 7.
    time.Advance(20);
    ASSERT_TRUE(time.WaitUntilIdle());
    EXPECT_EQ(Values(), (std::vector<double>{7}));
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_TRUE(onLoop);
}

TEST_F(TimerProxyThreads, PausedProxyHoldsTheChangeUntilResumed)
{
    // After each call the loop is let fall asleep first: it measures its wait before it sleeps, so a clock
    // advanced in between would push its next tick past the advance.
    RunOn(loop, [this] { proxy->SetPaused(true); });
    ASSERT_TRUE(time.WaitUntilIdle());
    WriteBurst(3);
    time.Advance(40);
    ASSERT_TRUE(time.WaitUntilIdle());
    EXPECT_TRUE(Values().empty());
    RunOn(loop, [this] { proxy->SetPaused(false); });
    ASSERT_TRUE(time.WaitUntilIdle());
    time.Advance(20);
    ASSERT_TRUE(ticks.WaitFor(1));
    EXPECT_EQ(Values(), (std::vector<double>{3}));
}

TEST_F(TimerProxyThreads, ZeroAndNegativeRefreshTimesStillTick)
{
    int count = 0;
    for (int period : {0, -5}) {
        RunOn(loop, [this, period] { proxy->SetRefreshTime(period); });
        ASSERT_TRUE(time.WaitUntilIdle());
        WriteBurst(period + 10);
        // One step of the clock is enough for a tick even with periods 0 and -5, while
        // GetRefreshTime below still returns the number as it was given.
        time.Advance(1);
        ASSERT_TRUE(ticks.WaitFor(++count)) << period;
        int stored = 0;
        RunOn(loop, [&] { stored = proxy->GetRefreshTime(); });
        EXPECT_EQ(stored, period);
    }
    EXPECT_EQ(Values(), (std::vector<double>{10, 5}));
}
