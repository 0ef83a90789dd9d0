/*
 * Checks the timer at two levels: the timer object alone against a manual provider, and the TIMER
 * element loaded through a model document. The provider keeps a period for each running timer and
 * fires when told to, so no test waits for real time. An empty period table therefore means that
 * nothing is running.
 */
#include "tests/skin/model/ActionFixture.h"

#include "datamodel/CaptureObjectIds.h"
#include "skin/model/AppEngineTimer.h"

namespace Tessik::AppEngine::ActionTesting {

using DataModel::Objects::TICaptureParam;

TEST(AppEngineTimerTest, EnableRefreshAndDestructionDriveTheProvider)
{
    CManualTimerProvider timers;
    CCounter elapsed;
    CCounter changes;
    // Declared outside the block so that it outlives the timer; a change reported during
    // destruction would still be counted.
    Core::TCommand<CCounter> onChange(&changes, &CCounter::Execute);
    {
        CAppEngineTimer timer(&timers);
        Core::TCommand<CCounter> onElapsed(&elapsed, &CCounter::Execute);
        timer.GetElapsedEvent().AddListener(onElapsed);
        timer.GetEnableChangedEvent().AddListener(onChange);

        // Setting a period on a timer that is not enabled just stores it. The provider first sees
        // the 50 when the timer is enabled.
        timer.SetRefreshTime(50);
        EXPECT_FALSE(timers.IsRunning(&timer));
        timer.Enable(true);
        // Enabling twice reports one change.
        timer.Enable(true);
        EXPECT_EQ(timers.periods[&timer], 50);
        EXPECT_EQ(changes.runs, 1);
        // A new period on a running timer restarts it with the provider; the same period again
        // does not. That makes two starts: one at 50 and one at 20.
        timer.SetRefreshTime(20);
        EXPECT_EQ(timers.periods[&timer], 20);
        timer.SetRefreshTime(20);
        EXPECT_EQ(timers.starts, 2);
        timers.Tick();
        EXPECT_EQ(elapsed.runs, 1);
        timer.Enable(false);
        EXPECT_FALSE(timers.IsRunning(&timer));
        EXPECT_EQ(changes.runs, 2);
        timer.Enable(true);
    }
    // Destroyed while running: stopped, without an enable change.
    EXPECT_TRUE(timers.periods.empty());
    // Enabled, disabled and enabled again make three changes; destruction adds none.
    EXPECT_EQ(changes.runs, 3);
}

class TimerTest : public ActionModelFixture
{};

TEST_F(TimerTest, TimerPublishesItsElapsedEventAndDerivedObjects)
{
    // REQUIRED_OBJECTS puts the three derived names in use, without which they would not be
    // published. The timer starts disabled, so its period of 30 reaches the provider only once
    // "t.enabled" is set.
    ASSERT_TRUE(Load(Model(R"(<TIMER id="t" refresh_time_ms="30" enabled="false"/>
                              <REQUIRED_OBJECTS object_ids="t.elapsed;t.enabled;t.refresh_time_ms"/>)")));
    ASSERT_NE(Get<Core::IEventProvider>("t.elapsed"), nullptr);
    auto* enabled = Get<TICaptureParam>("t.enabled");
    auto* period = Get<TICaptureParam>("t.refresh_time_ms");
    ASSERT_NE(enabled, nullptr);
    ASSERT_NE(period, nullptr);
    EXPECT_TRUE(timers.periods.empty());
    enabled->SetValue(1);
    ASSERT_EQ(timers.periods.size(), 1u);
    EXPECT_EQ(timers.periods.begin()->second, 30);
    period->SetValue(10);
    EXPECT_EQ(timers.periods.begin()->second, 10);
}

TEST_F(TimerTest, UnusedTimerRunsUnpublishedWithPeriodZero)
{
    // Nothing in the document uses the timer's names, so "quiet.elapsed" is not published. It runs
    // all the same, as an element without the enabled attribute starts enabled, and without a
    // refresh time its period is 0.
    ASSERT_TRUE(Load(Model(R"(<TIMER id="quiet"/>)")));
    EXPECT_EQ(Find("quiet.elapsed"), nullptr);
    ASSERT_EQ(timers.periods.size(), 1u);
    EXPECT_EQ(timers.periods.begin()->second, 0);
}

TEST_F(TimerTest, TimerWithoutIdFails)
{
    // The missing id fails the whole load, and no timer is left running at the provider.
    EXPECT_FALSE(Load(Model(R"(<TIMER refresh_time_ms="5"/>)")));
    EXPECT_TRUE(Logged("Cannot create timer, id field is empty."));
    EXPECT_TRUE(timers.periods.empty());
}

} // namespace Tessik::AppEngine::ActionTesting
