/*
 * Checks the timer proxies of a parameter, which collect what the source reports and relay it on
 * the next tick. One tick relays a begun capture, then the value, then an ended capture, and
 * merges everything that happened in between. With polling on, the numbers are compared instead,
 * so only a real difference counts. Writes through the writable proxy skip the wait. The recording
 * provider supplies the ticks and logs each timer start and stop.
 */
#include "datamodel/proxies/CaptureParamTimerProxy.h"

#include "datamodel/proxies/ProxyTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Tessik;
using namespace Tessik::DataModel::Objects;
using TessikTest::CCountingListener;

namespace {

struct ParamTimerProxyFixture : ::testing::Test
{
    ParamTimerProxyFixture()
    {
        // Raised to 100 so that the bursts below, which reach 51, are not clamped.
        source.GetWritableInfo().SetMax(100);
        source.SetValue(1);
    }

    CCaptureParam source;
    TessikTest::CRecordingTimerProvider timers;
};

// Records the order of the proxy's events.
struct EventLog
{
    // Takes the proxy twice, once as the capture and once as the value provider, and adds one
    // letter per event: b for begin, v for value, e for end.
    explicit EventLog(Core::IConstCapture& capture, Core::IValueChangedEventProvider& value)
        : begin(capture.GetBeginCaptureEvent(), [this] { order += "b"; }),
          changed(value.GetValueChangedEvent(), [this] { order += "v"; }),
          end(capture.GetEndCaptureEvent(), [this] { order += "e"; })
    {
    }
    // Declared before the listeners, so it exists before they can append to it and is destroyed
    // after them.
    std::string order;
    CCountingListener begin;
    CCountingListener changed;
    CCountingListener end;
};

} // namespace

TEST_F(ParamTimerProxyFixture, RegistersOneTimerAtTheDefaultPeriodAndStopsItWhenDestroyed)
{
    {
        CConstCaptureParamTimerProxy proxy(&source, &timers);
        ASSERT_EQ(timers.timers.size(), 1u);
        // The first member of an entry is the period the proxy asked for.
        EXPECT_EQ(timers.timers[0].first, 50);
        EXPECT_EQ(proxy.GetRefreshTime(), 50);
        EXPECT_EQ(proxy.GetValue(), 1.0);
    }
    EXPECT_TRUE(timers.timers.empty());
    // The listeners are gone with the proxy.
    source.SetValue(3);
    // A listener left on the source would now call into the destroyed proxy.
    source.BeginCapture();
}

TEST_F(ParamTimerProxyFixture, BurstBetweenTicksGivesOneNotification)
{
    CConstCaptureParamTimerProxy proxy(&source, &timers);
    EventLog log(proxy, proxy);
    for (int i = 0; i < 100; ++i)
        source.SetValue(i % 50 + 2);
    EXPECT_EQ(log.changed.count, 0);
    timers.TickAll();
    EXPECT_EQ(log.changed.count, 1);
    // The last round has i = 99, and 99 % 50 + 2 = 51.
    EXPECT_EQ(proxy.GetValue(), 51.0);
    timers.TickAll();
    EXPECT_EQ(log.changed.count, 1);
}

TEST_F(ParamTimerProxyFixture, ReportedChangeToTheSameNumberStillNotifiesWithoutPolling)
{
    CConstCaptureParamTimerProxy proxy(&source, &timers);
    CCountingListener changed(proxy.GetValueChangedEvent());
    source.SetValue(2);
    // The value goes from 1 to 2 and back. Without polling the reports themselves count, so the
    // tick fires although the number is the one already shown.
    source.SetValue(1);
    timers.TickAll();
    EXPECT_EQ(changed.count, 1);
}

TEST_F(ParamTimerProxyFixture, PollingNotifiesOnlyRealDifferences)
{
    CConstCaptureParamTimerProxy proxy(&source, &timers);
    proxy.SetPolling(true);
    CCountingListener changed(proxy.GetValueChangedEvent());
    source.SetValue(2);
    source.SetValue(1);
    timers.TickAll();
    // The same round trip as in the test before is silent here: the tick finds 1 on both sides. A
    // step from 1 to 4 does fire, once.
    EXPECT_EQ(changed.count, 0);
    source.SetValue(4);
    timers.TickAll();
    EXPECT_EQ(changed.count, 1);
    timers.TickAll();
    EXPECT_EQ(changed.count, 1);
}

TEST_F(ParamTimerProxyFixture, CaptureRelaysOrderedAroundTheValueWithinOneTick)
{
    CConstCaptureParamTimerProxy proxy(&source, &timers);
    EventLog log(proxy, proxy);
    source.BeginCapture();
    source.EndCapture();
    timers.TickAll();
    // A capture that begins and ends between two ticks leaves no trace.
    EXPECT_EQ(log.order, "");

    source.BeginCapture();
    source.SetValue(5);
    timers.TickAll();
    EXPECT_TRUE(proxy.IsCaptured());
    source.SetValue(6);
    source.EndCapture();
    timers.TickAll();
    EXPECT_FALSE(proxy.IsCaptured());
    // The first tick gives "bv" and the second "ve". Listeners thus see each value inside the
    // gesture it belongs to, even though the source had already ended the capture when the second
    // tick came.
    EXPECT_EQ(log.order, "bvve");
}

TEST_F(ParamTimerProxyFixture, PausedProxyCollectsAndRelaysOnTheFirstTickAfterResuming)
{
    CConstCaptureParamTimerProxy proxy(&source, &timers);
    EventLog log(proxy, proxy);
    proxy.SetPaused(true);
    EXPECT_TRUE(proxy.IsPaused());
    source.BeginCapture();
    source.SetValue(7);
    timers.TickAll();
    EXPECT_EQ(log.order, "");
    proxy.SetPaused(false);
    timers.TickAll();
    // The pause delays the begin and the value but drops neither, and their order is kept.
    EXPECT_EQ(log.order, "bv");
    EXPECT_EQ(proxy.GetValue(), 7.0);
}

TEST_F(ParamTimerProxyFixture, DisabledUpdatesRelayNothingUntilEnabled)
{
    CConstCaptureParamTimerProxy proxy(&source, &timers);
    EventLog log(proxy, proxy);
    proxy.SetUpdatesEnabled(false);
    source.BeginCapture();
    source.SetValue(8);
    timers.TickAll();
    // Capture events are held back along with the value, and both arrive on the first tick after
    // enabling.
    EXPECT_EQ(log.order, "");
    proxy.SetUpdatesEnabled(true);
    timers.TickAll();
    EXPECT_EQ(log.order, "bv");
}

TEST_F(ParamTimerProxyFixture, NaNIsNoDifferenceWhenPolling)
{
    // A parameter clamps, so the NaN comes from a holder written without one.
    DataModel::TCaptureObject<IConstParamInfo, CParamInfo> raw;
    CConstCaptureParamTimerProxy rawProxy(&raw, &timers);
    rawProxy.SetPolling(true);
    CCountingListener rawChanged(rawProxy.GetValueChangedEvent());
    // A plain != would report both steps, to NaN and from NaN to 2, because NaN is unequal to
    // everything. The proxy stays silent on both, yet its copy still ends at 2.
    raw.SetValueLocked(std::nan(""));
    timers.TickAll();
    raw.SetValueLocked(2);
    timers.TickAll();
    EXPECT_EQ(rawChanged.count, 0);
    EXPECT_EQ(rawProxy.GetValue(), 2.0);
}

TEST_F(ParamTimerProxyFixture, RefreshTimeRestartsTheTimerEvenWithTheSameValue)
{
    CConstCaptureParamTimerProxy proxy(&source, &timers);
    // The repeated 20 shows that an equal period is not skipped; 0 and -5 show that the proxy
    // passes the number on without adjusting it.
    for (int period : {20, 20, 0, -5}) {
        const std::size_t calls = timers.calls.size();
        proxy.SetRefreshTime(period);
        // Each call logs exactly two entries, the stop of the old timer and then the start of the
        // new one, so two timers never run side by side.
        ASSERT_EQ(timers.calls.size(), calls + 2) << period;
        EXPECT_FALSE(timers.calls[calls].start);
        EXPECT_TRUE(timers.calls[calls + 1].start);
        EXPECT_EQ(timers.calls[calls + 1].periodMs, period);
        EXPECT_EQ(proxy.GetRefreshTime(), period);
        ASSERT_EQ(timers.timers.size(), 1u);
        EXPECT_EQ(timers.timers[0].first, period);
    }
    source.SetValue(9);
    // The proxy still follows its source after the restarts, whatever the last period was.
    timers.TickAll();
    EXPECT_EQ(proxy.GetValue(), 9.0);
}

TEST_F(ParamTimerProxyFixture, WritesGoThroughAtOnceAndAreNotReportedAgain)
{
    CCaptureParamTimerProxy proxy(&source, &timers);
    EventLog log(proxy, proxy);
    proxy.SetValue(1);
    // Writing the value already held is no change and fires nothing.
    EXPECT_EQ(log.changed.count, 0);
    proxy.SetValue(30);
    EXPECT_EQ(source.GetValue(), 30.0);
    EXPECT_EQ(log.changed.count, 1);
    timers.TickAll();
    // The write fired at once, so the tick does not repeat it.
    EXPECT_EQ(log.changed.count, 1);
    // The source clamps: the copy shows what it kept.
    proxy.SetValue(500);
    EXPECT_EQ(proxy.GetValue(), 100.0);

    EXPECT_TRUE(proxy.SetValueAsText("12"));
    EXPECT_EQ(proxy.GetValue(), 12.0);
    // The three events belong to 30, to 500 cut down to 100, and to the typed 12.
    EXPECT_EQ(log.changed.count, 3);

    proxy.BeginCapture();
    EXPECT_TRUE(source.IsCaptured());
    // The ticks after the begin and after the end would expose a gesture announced a second time.
    timers.TickAll();
    proxy.EndCapture();
    timers.TickAll();
    EXPECT_EQ(log.begin.count, 1);
    EXPECT_EQ(log.end.count, 1);
}
